// Scripts the debugger's tests step through, with their line numbers (counted from 1).
#pragma once

inline constexpr const char* kRoutineScript = "DECLARE SUB Count(n AS INTEGER)\n"    // 1
                                              "DIM total AS INTEGER, a AS INTEGER\n" // 2
                                              "total = 1\n"                          // 3
                                              "Count 2\n"                            // 4
                                              "' back in the main program\n"         // 5
                                              "a = -1\n"                             // 6
                                              "PRINT total\n"                        // 7
                                              "END\n"                                // 8
                                              "SUB Count(n AS INTEGER)\n"            // 9
                                              " DIM i AS INTEGER\n"                  // 10
                                              " ' count up\n"                        // 11
                                              " FOR i = 1 TO n\n"                    // 12
                                              "  total = total + i\n"                // 13
                                              " NEXT\n"                              // 14
                                              "END SUB\n";                           // 15
// The script's output when it runs through.
inline constexpr const char* kRoutineOutput = "4\n";

inline constexpr const char* kWaitScript = "WAITFOR \"never\"\n"   // 1
                                           "PRINT \"arrived\"\n"   // 2
                                           "END\n"                 // 3
                                           "CATCH ERR_TIMEOUT\n"   // 4
                                           "PRINT \"timed out\"\n" // 5
                                           "END\n";                // 6
