#pragma once

// The window benchmarks' event pumping, with the toolkit's event loop active.

#include <wx/wx.h>
#include <wx/evtloop.h>

#include <chrono>
#include <functional>

namespace bench {

inline void PumpOnce() {
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  wxTheApp->ProcessPendingEvents();
  if (loop != nullptr) {
    while (loop->Pending()) loop->Dispatch();
    loop->DispatchTimeout(1);
  }
  wxTheApp->ProcessPendingEvents();
  wxTheApp->ProcessIdle();
}

inline bool PumpUntil(std::function<bool()> const& condition, std::chrono::seconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    PumpOnce();
  }
  return true;
}

}  // namespace bench
