#pragma once

#include <cstdint>

namespace quintrel {

// Why a candidate segment holds no code. A failed candidate is an everyday outcome
// (hundreds per page), so it is returned as a value: exceptions stay for what ends a read.
enum class CandidateFailure : std::uint8_t {
    StartNotFound,
    StopNotFound,
    BadCharacter,
    SynchronizationError,
};

} // namespace quintrel
