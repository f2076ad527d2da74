// Where the ballot is: the working folder, or the program's own folder when a shortcut or a
// file manager started it with another working folder. See VotingFolder.cpp.
#pragma once

#include <string>

// Makes the folder that holds vote.txt the working folder, so that the ballot, its lock and the
// modules all come from it: the working folder when it has one, else the program's own folder
// when that has one. With neither, the working folder stays.
void FindVotingFolder();

// What the voter reads when there is no vote.txt: to unpack first when the program runs alone
// from where an archive tool put it.
std::string MissingBallotNotice();
