/* A tiny C host built against an installed Korvo (through find_package and
 * through pkg-config) and linked to the module directly. It prints a query's
 * count and its line and fails unless they are the expected ones. */
#include <korvo/korvo.h>
#include <stdio.h>
#include <string.h>

int main(void) {
  SendString("new");
  SendString("NET(1,-,road,>,2)");
  SendString("GETNET(1,,,,)");
  char count[16];
  snprintf(count, sizeof count, "%s", RecvString());
  const char* line = RecvString();
  printf("%s\n%s\n", count, line);
  return strcmp(count, "1") == 0 && strcmp(line, "-,\"road\",>,2") == 0 ? 0 : 1;
}
