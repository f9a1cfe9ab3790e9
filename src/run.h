// One run of scencheck: the echo of its arguments, the report's path and its
// start, the scan of the script, the verdict and the exit status.
#ifndef SCENCHECK_RUN_H_
#define SCENCHECK_RUN_H_

// Checks the script argv[1], as the command line gives it, and returns the
// exit status. The platform must be set up before.
int RunCheck(int argc, char* argv[]);

#endif  // SCENCHECK_RUN_H_
