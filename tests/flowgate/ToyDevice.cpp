/*
 * Implements the toy device protocol, a transport that counts failures, the factory that builds
 * both, and the simulated device that answers them. ToyDevice writes request packets through
 * Exchange or SendRequest and reads the answer from the same buffer. It turns stream packets into
 * sample and result events through its host. CountingTransport forwards calls to a HidTransport,
 * keeps failure counters, and can block reads until Close. ToySimulator installs command handlers
 * on a SimSpirometer, sharing a record cursor and failure settings under one mutex.
 */
#include "ToyDevice.h"

#include <chrono>
#include <thread>

using spirosim::Bytes;
using spirosim::MakePacket;
using spirosim::Pair14;
using spirosim::SimSpirometer;

int ToyDevice::UploadCmd(int channel, int kind, DEVICE_PATIENT* patient, DEVICE_TEST* test)
{
    // The bytes after the first three are zero, and Exchange leaves the answer in this buffer, so
    // packet[2] and the following bytes are the device's reply.
    unsigned char packet[Framing::kChunkLength] = {0x91, static_cast<unsigned char>(channel),
                                                   static_cast<unsigned char>(kind)};
    if (!Exchange(packet, 0xE1))
        return 0;
    // A kind of 0 accepts any record kind; otherwise a reply of another kind gives -1.
    if (kind != 0 && packet[2] != kind)
        return -1;
    // Channels of 125 and above only acknowledge; the simulator gives them record 0, so nothing is
    // filled in.
    if (channel >= 125)
        return 1;
    patient->recordNumber = Framing::Pair(packet + 3);
    test->kind = packet[2];
    test->count = 1;
    // The single value is the record number times 100, so record 3 gives 300.
    test->values[0] = patient->recordNumber * 100;
    return DownloadCurve(patient, test);
}

int ToyDevice::DownloadCurve(DEVICE_PATIENT* patient, DEVICE_TEST* test)
{
    unsigned char packet[Framing::kChunkLength] = {0x92, 0x00};
    // The curve must name the patient's record. The simulator signals a failed curve as record 0,
    // which never matches a record numbered from 1, so the download returns 0.
    if (!Exchange(packet, 0xE2) || Framing::Pair(packet + 1) != patient->recordNumber)
        return 0;
    // packet[3] is the point count; the simulator sends 2, giving points (0, 0, 1) and (0.01, 1,
    // 1).
    std::vector<CURVE_POINT> points(packet[3]);
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = {0.01f * float(i), float(i), 1.0f};
    Host().UploadEvent(UPLOAD_RECORD, patient, test, int(points.size()), points.data());
    return 1;
}

int ToyDevice::RealGatherCmd(int start, int mode)
{
    if (!Transport())
        return 0;
    unsigned char packet[Framing::kChunkLength] = {0xA0, static_cast<unsigned char>(start ? 0 : 1),
                                                   static_cast<unsigned char>(mode)};
    // A stop is only sent, with no answer awaited; a start needs a reply with status 0 in byte 1.
    if (!start)
        return SendRequest(packet);
    return Exchange(packet, 0xD0) && packet[1] == 0;
}

int ToyDevice::ParseStream(const unsigned char* data, int)
{
    // End, stopped and heartbeat replies each map to their own negative code for the caller; any
    // other unknown packet is ignored.
    switch (data[0]) {
    case 0xD3:
        return -1;
    case 0xD0:
        return -2;
    case 0xF7:
        return -3;
    case 0xD1: {
        const int sequence = Framing::Pair(data + 1);
        // With expected 2, sample 3 sets the gap and returns 2 for acknowledgement; further
        // mismatches return 0 until 2 arrives, which clears the gap.
        if (sequence != expected) {
            if (gap)
                return 0;
            gap = true;
            return expected;
        }
        gap = false;
        ++expected;
        float sample[3] = {float(sequence), 0.5f, 1.5f};
        Host().RealTimeEvent(REALTIME_SAMPLE, sample, nullptr);
        return 0;
    }
    case 0xD2: {
        GATHER_RESULT result{};
        result.start = 1;
        // end is the last number accepted: after samples 1..5, expected is 6 and end is 5.
        result.end = expected - 1;
        result.temperature = Host().Run().temperature;
        result.test.kind = Host().Run().gather.testKind;
        result.test.count = 1;
        result.test.values[0] = Framing::Pair(data + 1);
        Host().RealTimeEvent(REALTIME_RESULT, nullptr, &result);
        return 0;
    }
    default:
        return 0;
    }
}

void ToyDevice::ClearStream()
{
    // Resets the numbering so the next run's stream starts again at 1.
    expected = 1;
    gap = false;
}

int CountingTransport::Write(const unsigned char* data, unsigned int length)
{
    const int written = hid.Write(data, length);
    if (!written)
        ++failedWrites;
    return written;
}

void CountingTransport::Close()
{
    {
        std::lock_guard<std::mutex> lock(holdMutex);
        // The flag is set under the lock before notifying, so a held read that is waiting sees it;
        // the HID close then ends real reads.
        isClosed = true;
    }
    closed.notify_all();
    hid.Close();
}

void CountingTransport::HoldReads()
{
    std::lock_guard<std::mutex> lock(holdMutex);
    holding = true;
    // passOne lets the next read that returns data through; holding then applies to the reads
    // after it.
    passOne = true;
}

int CountingTransport::ReadsEndedByClose() const
{
    std::lock_guard<std::mutex> lock(holdMutex);
    return endedByClose;
}

int CountingTransport::Read(unsigned char* buffer, unsigned int length)
{
    return Counted([&] { return hid.Read(buffer, length); });
}

int CountingTransport::ReadWithin(unsigned char* buffer, unsigned int length, int waitMs)
{
    return Counted([&] { return hid.ReadWithin(buffer, length, waitMs); });
}

int CountingTransport::Counted(const std::function<int()>& read)
{
    {
        std::unique_lock<std::mutex> lock(holdMutex);
        if (holding && !passOne) {
            // A held read returns 0 either way, but counts as ended by close only if the close
            // came before kHeldReadLimit; held reads never touch failedReadsInARow.
            if (closed.wait_for(lock, kHeldReadLimit, [this] { return isClosed; }))
                ++endedByClose;
            return 0;
        }
    }
    const int result = read();
    if (result > 0) {
        std::lock_guard<std::mutex> lock(holdMutex);
        // The first read that returns data uses up the pass.
        passOne = false;
    }
    if (result >= 0)
        failedReadsInARow = result ? 0 : failedReadsInARow + 1;
    return result;
}

std::shared_ptr<DeviceTransport> ToyFactory::CreateTransport()
{
    // Each connection gets a new counting transport, so Transport() always returns the one in use.
    transport.reset();
    counting = std::make_shared<CountingTransport>();
    transport = counting;
    return transport;
}

std::shared_ptr<DeviceProtocol> ToyFactory::CreateDevice()
{
    device.reset();
    device = std::make_shared<ToyDevice>();
    return device;
}

ToySimulator::ToySimulator(SimSpirometer& device) : sim(device)
{
    // Stops are answered with a status-0 reply too.
    sim.setHandler(0xA0, [](SimSpirometer& d, const Bytes& request) {
        // A start is answered; a stop ends the stream.
        d.answer(MakePacket(0xD0, {0}));
        (void)request;
    });
    sim.setHandler(0x91, [this](SimSpirometer& d, const Bytes& request) {
        int record = 0;
        int delay = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            const int channel = request[1];
            // Channel 0 restarts at record 1 and channel 1 moves on one; other channels keep the
            // cursor, and channels of 125 and above report record 0.
            if (channel == 0)
                cursor = 1;
            else if (channel == 1)
                ++cursor;
            if (channel < 125)
                record = cursor;
            delay = delayMs;
        }
        // The delay is read under the lock but slept outside it, so a delayed answer does not
        // block the other handlers.
        if (delay)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        const std::uint8_t kind = request[2] ? request[2] : std::uint8_t(DEVICE_KIND_FVC);
        d.answer(MakePacket(0xE1, spirosim::Join({{request[1], kind}, Pair14(record)})));
    });
    sim.setHandler(0x92, [this](SimSpirometer& d, const Bytes&) {
        int record;
        {
            std::lock_guard<std::mutex> lock(mutex);
            record = cursor;
            // A failing curve comes as the curve of no record.
            if ((failFrom && record >= failFrom) || failingCurves.erase(record))
                record = 0;
        }
        d.answer(MakePacket(0xE2, spirosim::Join({Pair14(record), {2}})));
    });
}

void ToySimulator::setRecords(int count)
{
    std::lock_guard<std::mutex> lock(mutex);
    records = count;
    // The count is also stored in the device state's first count slot.
    sim.configure([count](spirosim::SimDeviceState& s) { s.counts[0] = count; });
}

void ToySimulator::failCurveOnce(std::set<int> numbers)
{
    std::lock_guard<std::mutex> lock(mutex);
    failingCurves = std::move(numbers);
}

void ToySimulator::failCurvesFrom(int record)
{
    std::lock_guard<std::mutex> lock(mutex);
    failFrom = record;
}

void ToySimulator::setRecordDelay(int ms)
{
    std::lock_guard<std::mutex> lock(mutex);
    delayMs = ms;
}

void ToySimulator::sendSamples(int from, int to)
{
    for (int sequence = from; sequence <= to; ++sequence)
        sim.send(MakePacket(0xD1, spirosim::Join({Pair14(sequence), {0, 0, 0, 0, 0, 0, 0, 0}})));
}

void ToySimulator::sendResult(int value)
{
    sim.send(MakePacket(0xD2, Pair14(value)));
}

void ToySimulator::sendEnd()
{
    sim.send(MakePacket(0xD3, {0}));
}
