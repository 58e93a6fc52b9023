#pragma once

// Raises the process's open-file limit so that many connections can be held at once.
// Returns the limit now in force.
long RaiseOpenFileLimit(long wanted);

// The open-file limit in force now.
long OpenFileLimit();
