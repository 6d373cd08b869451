// Progress of a long script run on a terminal: after a quarter of a second a
// bar on standard error with the share done and the commands per second,
// redrawn at most ten times a second, and a summary line at the end.
#ifndef KORVO_TOOLS_SHELL_PROGRESS_H_
#define KORVO_TOOLS_SHELL_PROGRESS_H_

#include <chrono>
#include <cstddef>
#include <string>

namespace korvo::shell {

class Progress {
 public:
  // `total`: the commands the script holds. Shows nothing unless `enabled`.
  Progress(std::string name, std::size_t total, bool enabled);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Records that `done` commands have run; cheap enough to call for each.
  void update(std::size_t done);

  // Takes the bar off the terminal until the next redraw, so that other
  // output does not run into it.
  void hide();

  // Takes the bar away and prints the summary of `done` commands.
  void finish(std::size_t done);

 private:
  void draw(std::size_t done, std::chrono::steady_clock::time_point now);

  using Clock = std::chrono::steady_clock;
  std::string name_;
  std::size_t total_;
  bool enabled_;
  bool finished_ = false;
  Clock::time_point started_;
  Clock::time_point lastDraw_;
  std::size_t shownLength_ = 0;  // characters of the bar on the terminal
};

}  // namespace korvo::shell

#endif  // KORVO_TOOLS_SHELL_PROGRESS_H_
