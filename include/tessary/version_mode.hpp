// Which ICM rules read a file: the choice that the command line's -f makes.
//
// Every file is first read by the ICM 1.1 rules; at its [ICM Ver] line the
// mode decides whether they go on or the ICM 1.0 rules take over.
#pragma once

#include <cstdint>

namespace tessary {

enum class version_mode : int32_t {
  // The ICM 1.1 rules, whatever the file says (no -f).  A file saying 1.0
  // gets an INFO that its version is disregarded.
  default_rules,
  // The rules of the version the file names (-f, -f1.1), silently.
  honour_file,
  // The same, with an INFO naming the file's version when it is not 1.1.
  honour_file_announced,
  // The rules of a named version, whatever the file says (-f1.0), with an
  // INFO that the file's version is disregarded.  A version no grammar
  // knows gets an ERROR and the ICM 1.1 rules.
  force,
};

}  // namespace tessary
