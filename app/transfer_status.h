// The transfer status code: one program-wide word that the transfer engines, the port API
// and the transfer status window share. An engine leaves the reason of a failure in it;
// every byte read or written through the port API clears it, so a caller reads it right
// after the call that may set it. 0 is success.
#pragma once
#include <cstdint>
#include <string>

enum : uint16_t {
    kStatusOk = 0,
    // DOS and run-time library errors of file calls (2 to 162).
    kStatusFileNotFound = 2,
    kStatusPathNotFound = 3,
    kStatusTooManyFiles = 4,
    kStatusAccessDenied = 5,
    kStatusBadHandle = 6,
    kStatusNoMemory = 8,
    kStatusBadDrive = 15,
    kStatusNoMoreFiles = 18,
    kStatusShortWrite = 101,  // a write stored fewer bytes than asked (no text of its own)
    kStatusFileNotOpen = 103, // a write with no open file (no text of its own)
    kStatusWriteProtected = 150,
    kStatusWriteError = 160, // "Device write error"
    kStatusReadError = 161,  // "Device read error"
    kStatusGeneralFailure = 162,
    // The port API's.
    kStatusBlockShort = 2920,
    kStatusBufferFull = 2921,
    kStatusNoCharacter = 2922,
    kStatusTimeout = 2923,
    kStatusStringShort = 2924,
    kStatusStringLong = 2925,
    kStatusUserAbort = 8102,
    kStatusProgramError = 8904,
    kStatusNoEndOfList = 8909,
    // Protocols.
    kStatusXmodemInitFailed = 9900,
    kStatusXmodemInitCanceled = 9901,
    kStatusCancelRequested = 9902,
    kStatusDuplicateBlock = 9903,
    kStatusWrongBlock = 9904,
    kStatusNoDirectory = 9905,
    kStatusNoMatchingFiles = 9906,
    kStatusLongPacket = 9907,
    kStatusEndOfFile = 9908, // turned into success by the protocols that use it
    kStatusHandshake = 9909,
    kStatusFileRenamed = 9910,
    kStatusFileExists = 9911,
    kStatusBadFileSize = 9912,
    kStatusBadDateTime = 9913,
    kStatusUnexpectedChar = 9914,
    kStatusBadCrc = 9915,
    kStatusNoMask = 9916,
    kStatusNoFileName = 9917,
    kStatusAsciiReceive = 9918,
    kStatusFileRejected = 9919,
    kStatusTooManyErrors = 9920,
    kStatusZmodemCrcE = 9925,
    kStatusZmodemCrcW = 9926,
    kStatusZmodemCrcQ = 9927,
    kStatusZmodemCrcG = 9928,
    kStatusZmodemGarbage = 9929,
    kStatusZmodemSkip = 9930,
    kStatusZmodemBadPosition = 9931,
    kStatusZmodemNoFile = 9932,
    kStatusZmodemNoOverwrite = 9933,
    kStatusZmodemNoHandshake = 9934,
    kStatusZmodemNoFiles = 9935,
    kStatusZmodemSmallBuffers = 9936,
    kStatusZmodemGotHeader = 9937,
    kStatusZmodemNoHeader = 9938,
    kStatusModemError = 9950,
    kStatusResyncing = 9985,
    kStatusWaitingAck = 9986,
    kStatusDropout = 9987,
    kStatusHostCancel = 9988,
    kStatusAttemptingResume = 9989,
    kStatusHostResuming = 9990,
    kStatusResumedOk = 9991,
    kStatusResumeFailed = 9992,
    kStatusBadPacketType = 9993,
};

// The string whose text shows a code without one of its own ("Unknown status code %u").
inline constexpr uint16_t kUnknownStatusString = 1076;

// Stores the code in the status word and returns it.
uint16_t SetStatusCode(uint16_t code);
// The status word.
uint16_t StatusCode();

// The string-table number of a code's text: 1000 plus the index of the code in the table
// of codes, or kUnknownStatusString.
uint16_t StatusStringId(uint16_t code);
// The text of a code from the string table, the unknown-code text filled in with the code.
std::string StatusText(uint16_t code);
