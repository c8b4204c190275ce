// Exit statuses of the kelp tool, one per kind of outcome, so scripts can
// tell them apart.
#ifndef KELP_CLI_EXIT_STATUS_H
#define KELP_CLI_EXIT_STATUS_H

namespace kelp::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitDataErrors = 1;     // Base64 text had errors; output written anyway
inline constexpr int kExitUsage = 2;          // bad arguments, unreadable input, refused output
inline constexpr int kExitCorrupt = 3;        // a compressed stream is corrupt
inline constexpr int kExitIncompressible = 4; // input does not compress
inline constexpr int kExitTooLong = 5;        // input exceeds what the codec takes

}  // namespace kelp::cli

#endif  // KELP_CLI_EXIT_STATUS_H
