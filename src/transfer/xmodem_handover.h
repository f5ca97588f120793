// Where the receive and transmit commands hand an XMODEM transfer over to the XMODEM
// receiver and sender.
#pragma once

namespace meridox {

// Whether XMODEM transfers can be asked for; until they can, the file-name prompt
// refuses the =X suffix with a message.
bool xmodemAvailable();

}  // namespace meridox
