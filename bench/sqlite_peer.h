// SqlitePeer: the workload in an in-memory SQLite database, loaded and asked
// the same questions as Korvo, the way a user of SQLite would ask them.
//
// Tables: link(first, flags, label, second) and marker(unit, flags, label,
// value), rowid order being the order of adding; flags are the end flags
// (bit 0 an arrow at the first end, bit 1 at the second end).
#ifndef KORVO_BENCH_SQLITE_PEER_H_
#define KORVO_BENCH_SQLITE_PEER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "workload.h"

struct sqlite3;
struct sqlite3_stmt;

namespace korvo::bench {

class SqlitePeer {
 public:
  // Opens an empty in-memory database with the two tables. Throws
  // std::runtime_error on any SQLite failure, here and below.
  SqlitePeer();
  SqlitePeer(const SqlitePeer&) = delete;
  SqlitePeer& operator=(const SqlitePeer&) = delete;
  ~SqlitePeer();

  // Executes each INSERT text on its own, all in one transaction.
  void loadTexts(const TextList& inserts);
  // The same rows through two prepared INSERTs, in one transaction.
  void loadPrepared(const Workload& workload);

  // Indexes on both unit columns of link (the path questions use them too).
  void createIndexes();
  void dropIndexes();
  bool indexed() const { return indexed_; }

  // The links touching `unit`, in link order, every column read; returns
  // how many. Runs a full scan or uses the indexes, whichever are there.
  int linksAtUnit(std::int32_t unit);
  // The markers with `value`, every column read; returns how many.
  int markersWithValue(std::string_view value);

  // A shortest chain along the arrows from a unit marked `startValue` to one
  // marked `goalValue`, or empty. Needs the indexes.
  // Level by level: one INSERT ... SELECT per level and direction, driven
  // from C, with the predecessors walked back at the end.
  std::vector<std::int32_t> wayByLevels(std::string_view startValue, std::string_view goalValue);
  // One recursive query: a breadth-first wave of (unit, depth) up to the
  // first goal unit, then a recursive walk back from it to a start unit.
  std::vector<std::int32_t> wayByRecursiveQuery(std::string_view startValue,
                                                std::string_view goalValue);

  // What SQLite holds on the heap now.
  static std::int64_t memoryUsed();

  // The query plan of linksAtUnit, for the log.
  std::string unitQueryPlan();

 private:
  void exec(const char* sql);
  sqlite3_stmt* prepare(const char* sql);
  void check(int rc, const char* what);

  sqlite3* db_ = nullptr;
  bool indexed_ = false;
  std::int64_t checksum_ = 0;  // of the columns read, so that every read counts
  sqlite3_stmt* unitQuery_ = nullptr;
  sqlite3_stmt* markerQuery_ = nullptr;
};

}  // namespace korvo::bench

#endif  // KORVO_BENCH_SQLITE_PEER_H_
