#include "CurveFile.h"

#include "app/DataFileReader.h"
#include "app/DataFileWriter.h"

#include <QBuffer>
#include <QDebug>
#include <QFileInfo>
#include <QtEndian>

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace {

constexpr int StartOffset = 20;
constexpr int EndOffset = 24;
constexpr int TimeOffset = 28;
constexpr int FlowScaleOffset = 32;
constexpr int VolumeScaleOffset = 36;

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Seconds from the first non-negative flow of the breath to the first later
// negative flow, or to its end; in double precision.
double ExpirationSeconds(const QVector<CURVE_POINT>& samples, int start, int end)
{
    const BREATH_RANGE breath = CheckedBreathRange(samples.size(), start, end);
    if (breath.isEmpty())
        return 0;
    double t0 = 0;
    bool found = false;
    for (int i = breath.start; i <= breath.end; ++i) {
        const CURVE_POINT& p = samples.at(i);
        if (p.flow >= 0 && !found) {
            t0 = p.time;
            found = true;
        }
        if (p.flow < 0 || i == breath.end) {
            const double seconds = double(p.time) - t0;
            return seconds > 0 ? seconds : 0;
        }
    }
    return 0;
}

// The scale value: c when it outweighs the largest magnitude d, else d.
float Scale(double c, const QVector<CURVE_POINT>& samples, float CURVE_POINT::*field)
{
    const float cf = float(c);
    float d = 0;
    for (const CURVE_POINT& p : samples) {
        if (std::fabs(p.*field) > std::fabs(d))
            d = p.*field;
    }
    return std::fabs(cf) > std::fabs(d) ? cf : d;
}

void PutInt(char* at, qint32 value)
{
    qToLittleEndian<qint32>(value, at);
}

void PutFloat(char* at, float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian<quint32>(bits, at);
}

qint32 GetInt(const char* at)
{
    return qFromLittleEndian<qint32>(at);
}

float GetFloat(const char* at)
{
    const quint32 bits = qFromLittleEndian<quint32>(at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QString VersionText(const QByteArray& head)
{
    const QByteArray field = head.left(DT_VERSION_SIZE);
    const int nul = field.indexOf('\0');
    return QString::fromLocal8Bit(nul < 0 ? field : field.left(nul));
}

bool IsCurrentForm(const QByteArray& head)
{
    return VersionText(head) == QLatin1String(DT_VERSION);
}

// Stored samples are the in-memory layout of a little-endian host.
void SamplesToHostOrder(QVector<CURVE_POINT>& samples)
{
    static_assert(sizeof(CURVE_POINT) == DT_SAMPLE_SIZE, "sample layout");
    if constexpr (Q_BYTE_ORDER != Q_LITTLE_ENDIAN) {
        for (CURVE_POINT& p : samples) {
            const char* at = reinterpret_cast<const char*>(&p);
            p = CURVE_POINT{GetFloat(at), GetFloat(at + 4), GetFloat(at + 8)};
        }
    }
}

// The header fields of the current form, once the samples are in.
void ReadHeader(const char* head, CURVE_FILE& out)
{
    out.breath = CheckedBreathRange(out.samples.size(), GetInt(head + StartOffset), GetInt(head + EndOffset));
    out.expirationTime = float(qFromLittleEndian<quint32>(head + TimeOffset) / 1000.0);
    out.flowScale = GetFloat(head + FlowScaleOffset);
    out.volumeScale = GetFloat(head + VolumeScaleOffset);
}

// Number of samples in sampleBytes. The current form holds whole samples to
// its end: a partial last one means the file lost its end.
bool SampleCount(qint64 sampleBytes, int& count, QString* error)
{
    if (sampleBytes < 0) {
        SetError(error, QStringLiteral("the header is truncated"));
        return false;
    }
    if (sampleBytes % DT_SAMPLE_SIZE != 0) {
        SetError(error, QStringLiteral("the file is cut short: %1 bytes after the header are no whole samples")
                            .arg(sampleBytes));
        return false;
    }
    if (sampleBytes / DT_SAMPLE_SIZE > std::numeric_limits<int>::max() / DT_SAMPLE_SIZE) {
        SetError(error, QStringLiteral("the file is too large"));
        return false;
    }
    count = int(sampleBytes / DT_SAMPLE_SIZE);
    return true;
}

// The current form after its header: the samples are read straight into
// their array. A breath marked past the samples keeps those there are
// (CheckedBreathRange).
bool ReadBinary(QIODevice& device, const QByteArray& head, CURVE_FILE& out, QString* error)
{
    int count = 0;
    if (!SampleCount(device.size() - DT_HEADER_SIZE, count, error))
        return false;
    // reserve() first: a resize alone over-allocates as for a growing array.
    out.samples.reserve(count);
    out.samples.resize(count);
    const qint64 size = qint64(count) * DT_SAMPLE_SIZE;
    if (device.read(reinterpret_cast<char*>(out.samples.data()), size) != size) {
        SetError(error, device.errorString());
        return false;
    }
    SamplesToHostOrder(out.samples);
    ReadHeader(head.constData(), out);
    return true;
}

// Fields of the text form are ten characters wide, left-aligned.
constexpr int TextFieldWidth = 10;
constexpr int FirstTextRow = 4; // lines counted from 0

QStringRef TextField(const QStringRef& line, int column)
{
    return line.mid(column, TextFieldWidth).trimmed();
}

bool IntField(const QStringRef& line, int column, int& value)
{
    bool ok = false;
    value = TextField(line, column).toInt(&ok);
    return ok;
}

// A field that does not convert, or is not a finite number, reads as 0.
float NumberField(const QStringRef& line, int column)
{
    bool ok = false;
    const double value = TextField(line, column).toDouble(&ok);
    return ok && std::isfinite(value) ? float(value) : 0.0f;
}

// The text without trailing blank lines and DOS end-of-file marks (0x1A).
QString TextLines(const QByteArray& bytes)
{
    int size = bytes.size();
    while (size > 0 && (bytes.at(size - 1) == '\x1a' || std::isspace(uchar(bytes.at(size - 1)))))
        --size;
    QString text = QString::fromUtf8(bytes.constData(), size);
    text.remove(QLatin1Char('\r'));
    return text;
}

// The breath of the text form as positions in its rows. The rows are numbered
// from firstIndex, and start and end name those numbers: the breath runs from
// row start (or the first row, when start lies before it) to row end.
BREATH_RANGE TextBreath(int rows, int firstIndex, int start, int end)
{
    const qint64 from = qMax(start, firstIndex) - qint64(firstIndex);
    const qint64 to = end - qint64(firstIndex);
    if (to < from)
        return BREATH_RANGE();
    return CheckedBreathRange(rows, int(from), int(qMin<qint64>(to, std::numeric_limits<int>::max())));
}

// Older form, in fixed columns: "code" and "version" lines, a line with
// start, end and expiration time, a title line (not read), then one row per
// sample: index, flow, volume, time. Rows are numbered consecutively from
// any first index.
bool ParseText(const QByteArray& bytes, CURVE_FILE& out, QString* error)
{
    const QString text = TextLines(bytes);
    const QVector<QStringRef> lines = text.splitRef(QLatin1Char('\n'));
    if (lines.size() < 3 || TextField(lines.at(0), 0) != QLatin1String("code")
        || TextField(lines.at(1), 0) != QLatin1String("version")) {
        SetError(error, QStringLiteral("not a curve file"));
        return false;
    }
    const QStringRef& head = lines.at(2);
    int start = 0;
    int end = 0;
    if (TextField(head, 0) != QLatin1String("start") || TextField(head, 20) != QLatin1String("end")
        || !IntField(head, 10, start) || !IntField(head, 30, end)) {
        SetError(error, QStringLiteral("line 3 does not hold start and end"));
        return false;
    }
    const float seconds = NumberField(head, 50);

    int firstIndex = 0;
    for (int i = FirstTextRow; i < lines.size(); ++i) {
        const QStringRef& row = lines.at(i);
        int index = 0;
        if (!IntField(row, 0, index) || index < 0) {
            SetError(error, QStringLiteral("line %1 has no sample index").arg(i + 1));
            return false;
        }
        if (i == FirstTextRow)
            firstIndex = index;
        else if (index - qint64(firstIndex) != out.samples.size()) {
            SetError(error, QStringLiteral("line %1: sample index out of sequence").arg(i + 1));
            return false;
        }
        out.samples.append(CURVE_POINT{NumberField(row, 30), NumberField(row, 20), NumberField(row, 10)});
    }
    out.textForm = true;
    out.breath = TextBreath(out.samples.size(), firstIndex, start, end);
    out.expirationTime = seconds > 0 ? seconds : 0;
    return true;
}

// Either form from the start of the device.
bool ReadCurve(QIODevice& device, CURVE_FILE& out, QString* error)
{
    const QByteArray head = device.read(DT_HEADER_SIZE);
    CURVE_FILE file;
    bool ok = false;
    if (head.isEmpty())
        SetError(error, QStringLiteral("the file is empty"));
    else if (IsCurrentForm(head))
        ok = ReadBinary(device, head, file, error);
    else
        ok = ParseText(head + device.readAll(), file, error);
    out = ok ? std::move(file) : CURVE_FILE();
    return ok;
}

} // namespace

BREATH_RANGE CheckedBreathRange(int sampleCount, int start, int end)
{
    BREATH_RANGE range;
    const int last = sampleCount - 1;
    const int checkedEnd = qMin(end, last);
    if (start < 0 || start > checkedEnd)
        return range;
    range.start = start;
    range.end = checkedEnd;
    return range;
}

float ExpirationTime(const QVector<CURVE_POINT>& samples, int start, int end)
{
    return float(ExpirationSeconds(samples, start, end));
}

qint32 ExpirationTimeMs(const QVector<CURVE_POINT>& samples, int start, int end)
{
    const double ms = ExpirationSeconds(samples, start, end) * 1000.0;
    if (!(ms > 0))
        return 0;
    if (ms >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    return qint32(ms);
}

float MaxVolumeScale(const QVector<CURVE_POINT>& samples)
{
    if (samples.isEmpty())
        return 0;
    return Scale((double(samples.last().time) + 0.5) * 0.8, samples, &CURVE_POINT::volume);
}

float MaxFlowScale(const QVector<CURVE_POINT>& samples)
{
    if (samples.isEmpty())
        return 0;
    return Scale((double(samples.last().volume) + 0.5) * 2, samples, &CURVE_POINT::flow);
}

QString ReadFileHeaderString(const QString& path)
{
    DataFile file(QFileInfo(path).absoluteFilePath(), DataFileKind::CurveFile);
    return VersionText(file.read(DT_VERSION_SIZE));
}

ScalesRead ReadCurveScales(const QString& path, CURVE_SCALES& scales)
{
    DataFile file(QFileInfo(path).absoluteFilePath(), DataFileKind::CurveFile);
    if (!file.isOpen())
        return ScalesRead::Unopenable;
    const QByteArray head = file.read(DT_HEADER_SIZE);
    if (head.size() < DT_HEADER_SIZE || !IsCurrentForm(head))
        return ScalesRead::NotStored;
    scales.flow = GetFloat(head.constData() + FlowScaleOffset);
    scales.volume = GetFloat(head.constData() + VolumeScaleOffset);
    return ScalesRead::Read;
}

QByteArray DtFileBytes(const QVector<CURVE_POINT>& samples, int start, int end, std::optional<qint32> expirationMs)
{
    const BREATH_RANGE breath = CheckedBreathRange(samples.size(), start, end);
    char header[DT_HEADER_SIZE] = {};
    std::memcpy(header, DT_VERSION, sizeof DT_VERSION - 1);
    PutInt(header + StartOffset, breath.start);
    PutInt(header + EndOffset, breath.end);
    PutInt(header + TimeOffset, expirationMs ? *expirationMs : ExpirationTimeMs(samples, breath.start, breath.end));
    PutFloat(header + FlowScaleOffset, MaxFlowScale(samples));
    PutFloat(header + VolumeScaleOffset, MaxVolumeScale(samples));

    QByteArray bytes;
    bytes.reserve(DT_HEADER_SIZE + samples.size() * DT_SAMPLE_SIZE);
    bytes.append(header, DT_HEADER_SIZE);
    for (const CURVE_POINT& p : samples) {
        char sample[DT_SAMPLE_SIZE];
        PutFloat(sample, p.time);
        PutFloat(sample + 4, p.volume);
        PutFloat(sample + 8, p.flow);
        bytes.append(sample, DT_SAMPLE_SIZE);
    }
    return bytes;
}

bool WriteDtFile(const QVector<CURVE_POINT>& samples, const QString& path, int start, int end,
                 std::optional<qint32> expirationMs)
{
    return WriteFileWhole(QFileInfo(path).absoluteFilePath(), DtFileBytes(samples, start, end, expirationMs));
}

bool ParseCurveFile(const QByteArray& bytes, CURVE_FILE& out, QString* error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadCurve(buffer, out, error);
}

bool ReadCurveFile(const QString& path, CURVE_FILE& out, QString* error, FileVersion* version)
{
    const DataFileRead file = ReadDataFile(path, DataFileKind::CurveFile);
    if (version)
        *version = file.version;
    if (!file.ok()) {
        out = CURVE_FILE();
        SetError(error, file.error.isEmpty() ? QStringLiteral("no such file") : file.error);
        return false;
    }
    return ParseCurveFile(file.bytes, out, error);
}

QVector<CURVE_POINT> BreathSamples(const CURVE_FILE& file)
{
    QVector<CURVE_POINT> shown;
    const BREATH_RANGE breath = CheckedBreathRange(file.samples.size(), file.breath.start, file.breath.end);
    if (breath.isEmpty())
        return shown;
    const CURVE_POINT base = breath.start > 0 ? file.samples.at(breath.start - 1) : CURVE_POINT{0, 0, 0};
    const int count = breath.end - breath.start + 1;
    shown.reserve(count);
    shown.resize(count);
    const CURVE_POINT* from = file.samples.constData() + breath.start;
    CURVE_POINT* to = shown.data();
    for (int i = 0; i < count; ++i)
        to[i] = CURVE_POINT{from[i].time - base.time, from[i].volume - base.volume, from[i].flow};
    return shown;
}
