// Where mireva-cli meets the system's command line and console, one place for both
// platforms: the arguments as UTF-8 and the standard streams as bytes.
#pragma once

#include <string>
#include <vector>

namespace mireva::cli {

// The arguments after the program's name, in UTF-8. On Windows they are read from the
// UTF-16 command line: argv holds them in the system's code page, which cannot hold
// every folder name (測定データ\現場１ on a system of another language).
std::vector<std::string> utf8Arguments(int argc, char** argv);

// Makes the standard streams carry bytes as written: on Windows no CR is put before
// each LF (the CSV written to stdout keeps its CR LF), and a console shows the UTF-8
// messages and the progress line's control sequence as such. Nothing elsewhere.
void prepareStandardStreams();

}  // namespace mireva::cli
