// The exit statuses both organiser's tools return.
#pragma once

constexpr int exitOk = 0;
constexpr int exitProblems = 1;  // problems found and reported
constexpr int exitFailed = 2;    // bad usage, or a file could not be read or written
