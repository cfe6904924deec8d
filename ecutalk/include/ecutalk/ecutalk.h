/* The ECU link library: the interface box on a serial port, and reads and writes of ECU memory
 * through it. Callers load the library by file name and bind these functions by plain name, so
 * another library with the same exports can take its place.
 *
 * Every function returns promptly on failure and never throws: reads give 0 (or false for
 * blocks), operations false. Buffers belong to the caller and are used during the call only.
 * All calls come from one thread. */
#ifndef ECUTALK_ECUTALK_H
#define ECUTALK_ECUTALK_H

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#if defined(ECUTALK_BUILDING_LIBRARY)
#define ECUTALK_API __attribute__((visibility("default")))
#else
#define ECUTALK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Called with a running count as bytes are transferred; may be null. */
typedef void (*EcutalkProgressFn)(unsigned int count);

/* Link session. A non-zero flag skips the ECU connection test. */
ECUTALK_API bool Start(uint8_t flag);
ECUTALK_API bool Stop(void);
/* Resets the box's command parser, reopens the port and restarts relaying. */
ECUTALK_API bool Reconnect(void);
/* Is the interface box there (identity query)? Searches the ports when it is not. */
ECUTALK_API bool TestComms(void);
/* Does the ECU answer behind the box? */
ECUTALK_API bool TestConnection(void);
ECUTALK_API bool CheckConnected(void);

/* Memory reads at ECU addresses; 0 on failure. */
ECUTALK_API uint8_t GetByte(uint32_t address);
ECUTALK_API uint16_t GetWord(uint32_t address);
ECUTALK_API uint32_t GetDWord(uint32_t address);
ECUTALK_API bool GetBlock(uint32_t address, uint8_t* destination, uint32_t length,
                          EcutalkProgressFn progress);

/* Single writes: true only when the value was changed and read back equal (false, with nothing
 * sent, when the ECU already holds the value). */
ECUTALK_API bool SetByte(uint32_t address, uint8_t value);
ECUTALK_API bool SetWord(uint32_t address, uint16_t value);
ECUTALK_API bool SetDWord(uint32_t address, uint32_t value);
ECUTALK_API bool SetBlock(uint32_t address, const uint8_t* source, uint32_t length,
                          EcutalkProgressFn progress);

/* The ECU's static table of 6-byte entries (address, size). */
ECUTALK_API uint32_t GetSTOffset(void);
ECUTALK_API uint32_t GetRAMStart(uint16_t index);
ECUTALK_API uint32_t GetStaticTable(uint16_t index);

/* Analogue input 0..3 of the box. */
ECUTALK_API uint16_t GetADC(uint8_t channel);
/* Live data query; -1 after repeated failure. */
ECUTALK_API int32_t ReceiveData(uint8_t selector, uint8_t count);

/* CAN bit rate: the box's 6-character rate text (buffer of at least 6 bytes, not terminated);
 * setting takes code 0 = 1 Mb/s, 1 = 500 kb/s, 2 = 250 kb/s. */
ECUTALK_API bool GetCANBaud(char* buffer);
ECUTALK_API bool SetCANBaud(uint8_t code);

/* Flash programming through the ECU's boot loader: waits (showing "Switch ON Ignition", Escape
 * cancels) for the ECU to announce itself after power-on, then programs length bytes at address
 * in 8-byte frames (the last padded with 0xFF). progress gets each frame's index before it is sent.
 * 1 on success, 0 on failure. */
ECUTALK_API bool ProgBlock(uint32_t address, const uint8_t* data, uint32_t length,
                           EcutalkProgressFn progress);
/* Sends count items of 4 bytes to the box (the data logger's configuration); progress gets each
 * item's index. 0 when the port is closed or a send fails. */
ECUTALK_API bool ProgFlashMem(const uint8_t* items, uint32_t count, EcutalkProgressFn progress);
/* Start and stop the box's data logger; 0 when the port is closed or the send fails. */
ECUTALK_API bool StartLogging(void);
ECUTALK_API bool StopLogging(void);
/* A logger query by character ('s' status, 't' time): the box's 32-bit answer, or -1. */
ECUTALK_API int32_t ReceiveLoggerData(uint8_t query);

/* Copies the log files the box keeps into the log analysis program's data folder (the Data value
 * of its Directories settings, else Kestomir/Data under the user's documents; created when
 * missing), skipping those already there with the listed size, with a progress window that Escape
 * cancels. When every file arrived whole, asks whether to delete them from the box. */
ECUTALK_API bool DownloadAllLogFilesOverSerial(void);
/* Copies one listed file of size bytes into folder. progressWindow is opaque: non-null updates the
 * library's open download window with the session's totalBytes, doneBytes before this file and
 * startTimeMs (milliseconds of the monotonic clock, wrapping at 2^32); null shows no progress.
 * A file that does not arrive whole leaves nothing behind. */
ECUTALK_API bool DownloadLogFileOverSerial(const char* name, uint32_t size, const char* folder,
                                           void* progressWindow, uint32_t totalBytes, uint32_t doneBytes,
                                           uint32_t startTimeMs);
/* Deletes every log file on the box and shows the box's answer. */
ECUTALK_API bool DeleteAllLogFilesOverSerial(void);

/* Accepted and ignored: answers on the wire are always big-endian. */
ECUTALK_API void Endian(uint8_t flag);
/* Discards cached read data. */
ECUTALK_API void Clear(void);

/* The error code of the last operation; SetError stores one (0 clears it). */
ECUTALK_API void SetError(int32_t code);
ECUTALK_API int32_t GetError(void);

/* Value of a hexadecimal digit, or 99 for any other character. */
ECUTALK_API int chrToInt(char character);

#ifdef __cplusplus
}

/* Kept for callers that create it; it holds nothing. */
class ECUTALK_API CDevuzud {
  public:
    CDevuzud();
    CDevuzud& operator=(const CDevuzud& other);
};
#endif

#endif
