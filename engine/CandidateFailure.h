#pragma once

#include <cstdint>
#include <string_view>

namespace quintrel {

// Why a candidate segment holds no code. A failed candidate is an everyday outcome
// (hundreds per page), so it is returned as a value: exceptions stay for what ends a read.
enum class CandidateFailure : std::uint8_t {
    StartNotFound,
    StopNotFound,
    BadCharacter,
    SynchronizationError,
};

constexpr std::string_view CandidateFailureMessage(CandidateFailure Failure)
{
    switch (Failure) {
    case CandidateFailure::StartNotFound: return "Start character not found in scan";
    case CandidateFailure::StopNotFound: return "Stop character not found in scan";
    case CandidateFailure::BadCharacter: return "Bad character found in scan";
    case CandidateFailure::SynchronizationError: return "Character Synchronization Error in scan";
    }
    return {};
}

} // namespace quintrel
