// The console: the 25x80 cell screen and how it reaches the user.
#pragma once

#include "platform/screen_buffer.h"

namespace meridox {

class Console {
 public:
  virtual ~Console() = default;

  // The cells the program writes to and reads back.
  ScreenBuffer& screen() { return screen_; }
  const ScreenBuffer& screen() const { return screen_; }

  // A view laid over the screen (the scrollback): present() draws it in place of the
  // screen, which goes on taking what the program writes, unseen; nullptr lifts it
  // and the screen is drawn whole again.
  void showView(ScreenBuffer* view) {
    view_ = view;
    shown().markAllDirty();
  }
  // What present() draws: the view laid over the screen, or the screen.
  ScreenBuffer& shown() { return view_ ? *view_ : screen_; }
  const ScreenBuffer& shown() const { return view_ ? *view_ : screen_; }

  // Draws the cells that changed since the last call, moves the host cursor and sounds
  // the beeps that were asked for. Cheap when nothing changed.
  virtual void present() = 0;
  // Whether the last drawing is older than a frame.
  virtual bool presentDue() const = 0;
  // Milliseconds until presentDue(), 0 when it is; at least 1 otherwise.
  virtual int msUntilDue() const { return presentDue() ? 0 : 1; }
  // As present(), but only when a frame is due; used while data keep streaming in, so
  // that a flood is not drawn screen by screen.
  void presentIfDue() {
    if (presentDue()) present();
  }

 private:
  ScreenBuffer screen_;
  ScreenBuffer* view_ = nullptr;
};

}  // namespace meridox
