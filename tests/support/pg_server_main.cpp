// korva_pg_server start|stop FACTS_FILE: the server shared by the server
// tests of one ctest run (the fixture's setup and cleanup tests).
#include <cstdio>
#include <string>

#include "support/pg_server.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: korva_pg_server start|stop FACTS_FILE\n", stderr);
    return 2;
  }
  const std::string verb = argv[1];
  std::string why;
  if (verb == "start")
    why = korva::test::PgServer::StartShared(argv[2]);
  else if (verb == "stop")
    why = korva::test::PgServer::StopShared(argv[2]);
  else
    why = "unknown verb " + verb;
  if (why.rfind("skipped: ", 0) == 0) {
    // Without the server binaries the server tests skip on their own.
    std::printf("%s\n", why.c_str());
    return 0;
  }
  if (!why.empty()) {
    std::fprintf(stderr, "korva_pg_server %s: %s\n", verb.c_str(), why.c_str());
    return 1;
  }
  return 0;
}
