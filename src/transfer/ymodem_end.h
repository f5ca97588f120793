// How a YMODEM batch ended, for the receiver and the sender alike.
#pragma once

namespace meridox {

// Completed: every file of the batch and its end went through.
enum class YmodemEnd { Completed, CancelledByTransmitter, CancelledByReceiver };

}  // namespace meridox
