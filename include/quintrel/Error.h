#pragma once

#include <stdexcept>
#include <string>

namespace quintrel {

// What the library throws when it refuses a call or a read cannot go on: a view or
// options that cannot be right, a picture past the read's limits, a damaged file.
// The message names what is wrong and is meant to be shown as it stands.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace quintrel
