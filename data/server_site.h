// The connection text of a site kept on a database server. The settings
// file's [DB] Data key holds either the path of the site's data file or, for
// a server site, a text of the form
//   postgresql://[user@]host[:port]/database?site=<site name>
// whose master follows it (both files' tables live in the site's schema).
// A password never appears in it: the user's ~/.pgpass or the server's own
// authentication (peer, scram) supplies it.
#pragma once

#include <string>

namespace korva {

struct ServerSite {
  std::string host;  // a host name, an address or a socket folder ("/tmp/x")
  int port = 5432;
  std::string database;
  std::string user;  // empty: the server's default for this account
  std::string site;  // the site's name in the catalogue
};

// True when the text is a server connection text rather than a file path.
bool IsServerSiteText(const std::string& text);

// Reads a connection text. Returns false and a message for the clerk in `why`
// when it is not one, names no site, carries a password or any other setting.
[[nodiscard]] bool ParseServerSite(const std::string& text, ServerSite& out, std::string& why);

// The connection text of a site (what the settings file holds).
std::string ServerSiteText(const ServerSite& site);

// The connection settings for the client library (keyword=value pairs, each
// value quoted), without the site, which selects a schema after connecting.
std::string ServerConnInfo(const ServerSite& site, const std::string& applicationName = "");

}  // namespace korva
