#include "cli/common_options.h"

namespace kelp::cli {

void AddOutputOptions(CLI::App* cmd, OutputOptions* opt) {
  CLI::Option* out = cmd->add_option("-o,--output", opt->path,
                                     "Output file; standard output when absent or -")
                           ->type_name("OUT");
  // -c is the default made explicit, as with gzip -c; it cannot go with -o.
  cmd->add_flag("-c,--stdout", opt->toStdout, "Write to standard output (the default)")->excludes(out);
  cmd->add_flag("-f,--force", opt->force, "Overwrite OUT if it is an existing regular file");
}

}  // namespace kelp::cli
