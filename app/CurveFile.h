#ifndef CURVEFILE_H
#define CURVEFILE_H

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

#include "Flowgate.h"
#include "app/FileVersion.h"

// The curve file (.dt) of a test. The current form starts with a 100-byte
// little-endian header (version text "2.0.0" in 20 bytes, breath start and
// end, expiration time in ms, flow and volume scales, 60 zero bytes),
// followed by every sample as three float32 (time, volume, flow). An older
// fixed-column text form is still read.

constexpr char DT_VERSION[] = "2.0.0";
constexpr int DT_VERSION_SIZE = 20;
constexpr int DT_HEADER_SIZE = 100;
constexpr int DT_SAMPLE_SIZE = 12;

// First and last sample of the evaluated breath; end < start means no breath.
struct BREATH_RANGE
{
    int start = 0;
    int end = -1;

    bool isEmpty() const { return end < start; }
};

// The breath range checked against a recording of sampleCount samples: an end
// beyond the recording is clamped to its last sample; a start outside the
// recording, or past the end, gives the empty range {0, -1}.
BREATH_RANGE CheckedBreathRange(int sampleCount, int start, int end);

// Forced expiratory time in seconds: from the first sample of the breath with
// non-negative flow to the first later one with negative flow, or to the end
// of the breath. An empty breath, or a time below zero, gives 0.
float ExpirationTime(const QVector<CURVE_POINT>& samples, int start, int end);

// The same time in whole milliseconds as the header stores it (computed in
// double precision, truncated toward zero).
qint32 ExpirationTimeMs(const QVector<CURVE_POINT>& samples, int start, int end);

// Chart scale values stored in the header.
float MaxFlowScale(const QVector<CURVE_POINT>& samples);
float MaxVolumeScale(const QVector<CURVE_POINT>& samples);

// Version text of a curve file: its first 20 bytes up to the first NUL;
// empty when the file cannot be opened.
QString ReadFileHeaderString(const QString& path);

// The chart scales stored in a curve file's header.
struct CURVE_SCALES
{
    float flow = 0;   // L/s
    float volume = 0; // L
};

enum class ScalesRead { Read, NotStored, Unopenable };

// Reads only the header: Read with the scales of a current-form file whose
// header is complete; NotStored for any other file (the text form has none);
// Unopenable when the file cannot be opened.
ScalesRead ReadCurveScales(const QString& path, CURVE_SCALES& scales);

// Writes the current form atomically: the old file, if any, stays until the
// new one is complete. The breath range is checked with CheckedBreathRange
// before it is stored. The header's expiration time is expirationMs when
// given (a raw-stream test: the FET of its analysis, see AnalysedFetMs), else
// ExpirationTimeMs of the breath (on-device models and downloads). Returns
// false (and logs) when the file could not be written.
bool WriteDtFile(const QVector<CURVE_POINT>& samples, const QString& path, int start, int end,
                 std::optional<qint32> expirationMs = std::nullopt);

// The current form as bytes.
QByteArray DtFileBytes(const QVector<CURVE_POINT>& samples, int start, int end,
                       std::optional<qint32> expirationMs = std::nullopt);

// Everything a curve file holds.
struct CURVE_FILE
{
    bool textForm = false;        // read from the older text form
    BREATH_RANGE breath;          // checked against samples
    float expirationTime = 0;     // seconds
    float flowScale = 0;          // current form only
    float volumeScale = 0;        // current form only
    QVector<CURVE_POINT> samples; // every sample of the recording, in one array
};

// Reads a curve file of either form. The breath is checked against the
// samples there are (CheckedBreathRange): an end marked at or past the last
// sample ends at the last one. In the text form the breath start and end name
// values of the index column, and a field that does not convert to a finite
// number reads as 0. A missing, empty, garbled or refused file (see DataFile),
// a current-form header cut short, a current-form file whose bytes after the
// header are no whole number of samples (a file cut short), or text rows not
// numbered consecutively give false, out left default and, when error is
// given, the reason. version, when given, receives the version of the file
// opened (size -1 when none was).
bool ReadCurveFile(const QString& path, CURVE_FILE& out, QString* error = nullptr,
                   FileVersion* version = nullptr);

// The same on the bytes of a file.
bool ParseCurveFile(const QByteArray& bytes, CURVE_FILE& out, QString* error = nullptr);

// The samples of the breath as the charts show them: samples start to end;
// when start is above 0, times and volumes are taken relative to sample
// start - 1 (the baseline, not shown).
QVector<CURVE_POINT> BreathSamples(const CURVE_FILE& file);

#endif // CURVEFILE_H
