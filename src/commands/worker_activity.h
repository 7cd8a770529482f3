// Whether a worker's progress dialog is up (audio generation, sync), so that the program is not ended under
// it: the worker would stop half-way through writing files. The port that shows such a dialog holds a
// WorkerActivity and marks the dialog's lifetime with a Scope; Quit and the window's close box ask it first.
//
// Threads: the GUI thread only.
#pragma once

#include "app/app_state.h"
#include "commands/screen_port.h"

namespace brelin {

class WorkerActivity {
 public:
  // Marks one running worker for its lifetime. The activity must outlive it.
  class Scope {
   public:
    explicit Scope(WorkerActivity& activity) : activity_(activity) { ++activity_.running_; }
    ~Scope() { --activity_.running_; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    WorkerActivity& activity_;
  };

  bool running() const { return running_ > 0; }

 private:
  int running_ = 0;
};

// The refusal of a close request while a worker runs: the status line says why and the screen is drawn
// again. The caller vetoes the close itself.
void refuse_close_while_worker_runs(const AppStateCell& cell, ScreenPort& screen);

}  // namespace brelin
