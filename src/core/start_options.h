// The program's own two options, --help (-h) and --version (-v), answered
// before anything else happens: before the global objects are constructed,
// since constructing them already switches the display on.
#pragma once

// When argv[1] is one of the four words, prints the usage or the version on
// standard output and exits with status 0; otherwise returns, and every
// argument goes on to the platform's application object.
void AnswerInformationOption(int argc, char** argv);
