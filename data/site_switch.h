// Switching the program to another site: both files of the chosen site are
// opened together (the master is always "Master.accdb" beside the data
// file), the site left is backed up first, and the settings row and the INI
// file name the new pair only once both files opened. Plain C++ (core
// library): the connection screen calls it; every message goes through the
// service interface.
#pragma once

#include <string>

namespace korva::site {

// The master beside a data file: whatever the data file is called, the
// master is "Master.accdb" of its folder ("" for an empty path).
std::string MasterBeside(const std::string& dataPath);
// The site's name: the name of the folder its data file is in.
std::string SiteName(const std::string& dataPath);
// "作業所「<name>」", as the messages name a site.
std::string Quoted(const std::string& dataPath);
// The site the program has open, for the messages that say so.
std::string OpenSiteText();
// True when both paths name the same file (after resolving links and dots).
bool SameFile(const std::string& a, const std::string& b);
// Both paths must come back whole from the settings file at the next start;
// false with the reason in `why`.
bool CheckPaths(const std::string& data, const std::string& master, std::string& why);
// True when `data` names the site the program has open.
bool NamesOpenSite(const std::string& data);

// Switches the program to the site of the data file `data` (or opens it
// when no site is open): checks the paths, waits for a running background
// backup, backs up the site left (a failed backup is a warning: the switch
// changes no file of it), finishes a restore left pending, opens both files,
// writes the start settings and the INI file, and tells the clerk which
// site is open now. True when the program works on the chosen pair (also
// when it names the open site); false after the message, with the site that
// was open still open.
[[nodiscard]] bool SwitchSite(const std::string& data);

}  // namespace korva::site
