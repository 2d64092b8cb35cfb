// Which PC and which user this program runs as, for everything that tells
// one PC of a site from another: who shows a day, who changed a figure, which
// PC holds a master row. A server session carries both, so the server's own
// code (triggers, lock queries) can name the PC.
#pragma once

#include <string>

#include "data/engine/database.h"

namespace korva {

// The PC's name as the office knows it: the name set for this program, else
// $KORVA_PC_NAME, else the host name ("localhost" when there is none). May
// hold any text (a Japanese name is fine).
std::string PcName();
// Sets the name for the rest of the run (a test plays two PCs in one
// process by switching it before it opens its second connection); "" goes
// back to the default.
void SetPcName(const std::string& name);
// The login name of the user running the program ("" when unknown).
std::string PcUserName();

// Tells an open server session who it is: the settings `korva.pc` and
// `korva.user` (read with current_setting('korva.pc', true)) and the
// application name "korva <PC>" (the server keeps only its ASCII). Does
// nothing on an embedded file. False, recorded, when the session refused.
[[nodiscard]] bool TellSession(engine::Database& db);

}  // namespace korva
