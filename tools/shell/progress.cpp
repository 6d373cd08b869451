/*
 * Draws a one-line bar on standard error by returning to the line's start and writing over it, and
 * prints a summary when the run ends. update() decides by count and clock whether a redraw is due
 * and leaves the drawing to draw(). hide() and finish() blank out what is there by the width in
 * shownLength_, where 0 means that no bar stands on the terminal.
 */
#include "shell/progress.h"

#include <cstdio>
#include <utility>

namespace korvo::shell {
namespace {

constexpr auto kFirstDraw = std::chrono::milliseconds(250);
constexpr auto kRedraw = std::chrono::milliseconds(100);
constexpr std::size_t kBarWidth = 30;
constexpr std::size_t kCheckEvery = 256;

double secondsBetween(std::chrono::steady_clock::time_point from,
                      std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

std::string rateText(std::size_t done, double seconds) {
  char text[64];
  if (seconds <= 0) return "-";
  std::snprintf(text, sizeof text, "%.0f", static_cast<double>(done) / seconds);
  return text;
}

}  // namespace

Progress::Progress(std::string name, std::size_t total, bool enabled)
    : name_(std::move(name)),
      total_(total),
      enabled_(enabled),
      started_(Clock::now()),
      lastDraw_(started_) {}

Progress::~Progress() {
  if (!finished_) hide();
}

void Progress::update(std::size_t done) {
  // The count is tested before the clock is read, which keeps most calls cheap; counted up from 1,
  // a run of fewer than 256 commands gets no bar.
  if (!enabled_ || done % kCheckEvery != 0) return;
  const auto now = Clock::now();
  if (now - started_ < kFirstDraw || now - lastDraw_ < kRedraw) return;
  draw(done, now);
}

void Progress::draw(std::size_t done, Clock::time_point now) {
  lastDraw_ = now;
  // 512 of 1024 commands give 512 * 30 / 1024 = 15 marks; a total of 0 would divide by zero and is
  // drawn full. `done` must not exceed total_, or `kBarWidth - filled` wraps round.
  const std::size_t filled = total_ == 0 ? kBarWidth : done * kBarWidth / total_;
  std::string line = "\r" + name_ + " [" + std::string(filled, '#') +
                     std::string(kBarWidth - filled, '.') + "] " + std::to_string(done) + "/" +
                     std::to_string(total_) + " commands, " +
                     rateText(done, secondsBetween(started_, now)) + " commands/s";
  // The leading "\r" takes no column.
  std::size_t visible = line.size() - 1;
  // Blanks cover the tail of a longer bar drawn before, as when the rate falls from 1000 to 999.
  if (visible < shownLength_) line.append(shownLength_ - visible, ' ');
  shownLength_ = visible;
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void Progress::hide() {
  if (!enabled_ || shownLength_ == 0) return;
  std::fprintf(stderr, "\r%*s\r", static_cast<int>(shownLength_), "");
  std::fflush(stderr);
  shownLength_ = 0;
}

void Progress::finish(std::size_t done) {
  if (!enabled_ || finished_) return;
  finished_ = true;
  hide();
  const double seconds = secondsBetween(started_, Clock::now());
  std::fprintf(stderr, "%s: %zu commands in %.3f s (%s commands/s)\n", name_.c_str(), done, seconds,
               rateText(done, seconds).c_str());
}

}  // namespace korvo::shell
