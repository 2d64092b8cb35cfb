// A site kept on a database server: made blank (as a blank pair of files is
// for a site on one PC) and opened by its name in the server's catalogue.
#pragma once

#include <string>

#include "data/engine/database.h"
#include "data/server_site.h"

namespace korva {

// Creates a blank site on the server: the catalogue when it is missing, the
// site's row in it and its schema with every table of both files, the
// settings and management rows and the master's starter rows. A site of the
// same name is refused. On failure nothing of the new site is left behind;
// the failure is recorded (with the server's message) and false returned.
[[nodiscard]] bool CreateServerSite(const ServerSite& site);

// Opens a site on the server by its name: the catalogue gives its schema.
// Fails (recording the server's message or "作業所がサーバーにありません")
// when the server cannot be reached or holds no site of that name.
[[nodiscard]] bool OpenServerSite(engine::Database& db, const ServerSite& site);

// Connects to the site named in a connection text and closes again, for the
// connection screen's test. `message` receives the server's message on
// failure.
[[nodiscard]] bool TestServerSite(const std::string& text, std::string& message);

}  // namespace korva
