/*
 * Flowgate: the device link of the spirometer.
 *
 * Plain C interface. Every record is little-endian with 32-bit ints and is
 * laid out exactly as the device, the stored files and the program expect.
 * Functions return 1 for success and 0 for failure unless stated; progress
 * of the worker threads arrives as integer codes through the callbacks.
 */
#ifndef FLOWGATE_H
#define FLOWGATE_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define FLOWGATE_API __declspec(dllexport)
#else
#define FLOWGATE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Records ------------------------------------------------------------ */

#define DEVICE_TEXT_LENGTH 20

/* A patient as the device knows it (112 bytes). */
typedef struct DEVICE_PATIENT {
    char firstText[DEVICE_TEXT_LENGTH];  /* not sent to the device; empty in uploads */
    char secondText[DEVICE_TEXT_LENGTH]; /* likewise */
    char testTime[DEVICE_TEXT_LENGTH];   /* uploads: "yyyy-mm-dd hh:mm:ss" */
    int32_t deviceWord1;                 /* passed on unchanged; 0 unless the device sends it */
    int32_t deviceWord2;
    int32_t reserved[3];                 /* always 0 */
    int32_t recordNumber;
    int32_t sex;                         /* 0 male, otherwise female */
    int32_t standard;                    /* 1 "ECCS(ECSC)", 2 "KNUDSON", 3 "USA" */
    int32_t age;                         /* years */
    int32_t height;                      /* cm */
    int32_t weight;                      /* kg */
    int32_t medication;                  /* as the device codes it */
    int32_t extra;
} DEVICE_PATIENT;

/* Test kinds as the device numbers them. */
enum {
    DEVICE_KIND_FVC = 1,
    DEVICE_KIND_VC = 2,
    DEVICE_KIND_MVV = 3,
    DEVICE_KIND_MV = 4
};

/* Room for 100 ints in all: kind, count and the values. */
#define DEVICE_TEST_MAX_VALUES 98

/* The integer results of one test, in the device's units (hundredths). */
typedef struct DEVICE_TEST {
    int32_t kind;  /* DEVICE_KIND_* */
    int32_t count; /* number of meaningful entries in values */
    int32_t values[DEVICE_TEST_MAX_VALUES];
} DEVICE_TEST;

/* Given by pointer to StartRealGather; read once when the run starts. */
typedef struct GATHER_PARAM {
    int32_t btps;     /* nonzero: apply the BTPS correction */
    int32_t testKind; /* DEVICE_KIND_* */
    int32_t sex;      /* 0 male */
    int32_t height;   /* cm */
} GATHER_PARAM;

/* The result block of a real-time run (real-time code 21, p2). */
typedef struct GATHER_RESULT {
    int32_t start;       /* index of the first sample of the analysed manoeuvre */
    int32_t end;         /* index of the last */
    int32_t temperature; /* degrees C; -1 until read */
    DEVICE_TEST test;
} GATHER_RESULT;

/* One item of the raw stream (real-time code 21, p1, raw-stream model). */
typedef struct RAW_SAMPLE {
    int32_t value;
    int32_t expiration; /* 1 during expiration, 0 during inspiration */
} RAW_SAMPLE;

/* The product record filled by GetProduct (36 bytes). */
typedef struct PRODUCT_INFO {
    int32_t productId;
    int32_t numbers[3]; /* the three further numbers of the product answer */
    char version[DEVICE_TEXT_LENGTH];
} PRODUCT_INFO;

/* One sample: seconds, litres, litres per second. */
typedef struct CURVE_POINT {
    float time;
    float volume;
    float flow;
} CURVE_POINT;

/* The 44 predicted values returned by GetPredicted. */
typedef struct PREDICT_OUTPUT {
    float fvc;        /*  0 */
    float pef;        /*  1 */
    float fev05;      /*  2 */
    float fev1;       /*  3 */
    float fev3;       /*  4 */
    float fev6;       /*  5 */
    float fev05Fvc;   /*  6 */
    float fev1Fvc;    /*  7 */
    float fev3Fvc;    /*  8 */
    float fev6Fvc;    /*  9 */
    float fev1Fev6;   /* 10 */
    float fef25;      /* 11 */
    float fef75;      /* 12 */
    float fef2575;    /* 13 */
    float fef50;      /* 14 */
    float fivc;       /* 15 */
    float fiv1;       /* 16 */
    float pif;        /* 17 */
    float fiv1Fivc;   /* 18 */
    float fif25;      /* 19 */
    float fif75;      /* 20 */
    float fif2575;    /* 21 */
    float fif50;      /* 22 */
    float fev1Fivc;   /* 23 */
    float fivcFvc;    /* 24 */
    float vc;         /* 25 */
    float ic;         /* 26 */
    float erv;        /* 27 */
    float irv;        /* 28 */
    float evc;        /* 29 */
    float ivc;        /* 30 */
    float tv;         /* 31 */
    float ve;         /* 32 */
    float rr;         /* 33 */
    float tI;         /* 34 */
    float tE;         /* 35 */
    float unused36;   /* 36: no parameter */
    float tvTi;       /* 37 */
    float tiTe;       /* 38 */
    float tiTtot;     /* 39 */
    int32_t ela;      /* 40: lung age, whole years */
    float fet;        /* 41 */
    float evol;       /* 42 */
    float mvv;        /* 43 */
} PREDICT_OUTPUT;

#define PREDICT_OUTPUT_COUNT 44

/* ---- Callbacks ----------------------------------------------------------
 * A Start call never waits on the device. It refuses at once, with code 2
 * from inside the call and the result 0, when its operation is already
 * running (or when called from a callback). Otherwise it starts the
 * operation's thread and returns 1; the thread first checks the connection
 * as CheckConnect does, and calls back 1 when the device answered, then the
 * operation's codes. When the check fails, or another check or CloseDevice
 * takes the link over meanwhile, the thread calls back 2 and nothing else:
 * the device was sent nothing but the heartbeat. A stop asked for during the
 * check ends the run with its stop's end code before anything else is sent.
 * Every code but a refusal comes from the operation's own thread. Pointer
 * arguments are valid only during the call.
 * CheckConnect and CloseDevice, and the check each Start makes, end every
 * other run under way: the device is sent the run's stop or end command as
 * its Stop function would send it, and the run reports its end like a lost
 * link (real time 5; upload 0, then 6; calibration 0) before they return.
 * A failed check (no device, or a heartbeat not answered) leaves the link
 * not connected: until the next check succeeds, every export that talks to
 * the device fails at once without sending anything (a request of
 * StartReadDevice or StartWriteDevice makes that check first, see below).
 *
 * Stopping a run. The device is always sent the run's stop (real time: the
 * stop form of the start command; upload: the end and abort requests;
 * calibration: the stop form of 0x8A) before the link is closed. The run
 * then reads on until the device says it stopped; a device silent for a
 * quarter of a second after the stop has stopped. A run that is still not
 * done two read time-outs and half a second after its stop (the stop's
 * bound) is given up; the read it waits in ends by closing the link.
 *
 * There are two ways to stop a run:
 *  - StopRealGather, StopUpLoadData and StopScaler ask for the stop and wait
 *    until the run has wound down; a run not done within the stop's bound
 *    is cut off, and waited for until it has ended. Once one has
 *    returned, no further callback of that run comes. StopUpLoadData and
 *    StopScaler let the run report its end first (upload 23, calibration
 *    37 or 0); StopRealGather lets nothing through after it was called.
 *    An upload that has received every record and the device's answer to
 *    its end is over: a stop that comes then finds it ending with 6.
 *  - RequestStopRealGather, RequestStopUpLoadData and RequestStopScaler, for
 *    a caller that must not wait (a window's own thread), ask for the stop
 *    and return at once: they never wait for the device, nor for a start
 *    command under way (the stop then goes out right after it). They return
 *    1 when a run was under way that had not made its last callback yet:
 *    from then on that last callback is the only one the run makes, and it
 *    comes within the stop's bound, once the run is done with the device, so
 *    that the next Start, CheckConnect or CloseDevice need not wait for it.
 *    The last callback is the run's end code: real time 6 (the device
 *    stopped or fell silent) or 5 (lost, or going on past the bound), or 4
 *    when the stop came before the start command; upload 23 (or 6 when it
 *    was over, as above); calibration 37 (the device's answer to the stop,
 *    or its silence) or 0, or no code when the calibration ends on a state
 *    that has none; 2 when the connection check of the Start failed before
 *    the stop came. They return 0 when no run is under way (none started,
 *    or its last callback came already): then nothing is called back.
 *
 * What a callback may do: copy what it needs and return quickly. It may call
 * the Stop functions, which cannot wait there: they ask for the stop and
 * return; after StopUpLoadData the upload's end code is the only callback
 * still to come, after StopRealGather and StopScaler none of that run comes.
 * CheckConnect, CloseDevice and the Start functions called from a callback
 * are refused (0, or code 2). It must never wait on a thread that calls a
 * Stop function, CheckConnect, CloseDevice or a Start function (for
 * instance by a blocking call into the program's main thread): those wait
 * for a callback under way to return, and the two would wait for each other
 * forever.
 */

/* Real time: p1 and p2 as the code says; the result is ignored. */
typedef int (*REALTIME_CALLBACK)(int code, void* p1, void* p2);
/* Upload: data is a DEVICE_TEST for code 22 and int[5] counts for code 7. */
typedef void (*UPLOAD_CALLBACK)(int code, DEVICE_PATIENT* patient, void* data,
                                int pointCount, CURVE_POINT* points);
/* Calibration. */
typedef void (*CALIBRATION_CALLBACK)(int code);

/* Codes shared by the three operations. */
enum {
    FLOWGATE_STARTED = 1, /* the operation's thread found the device connected */
    FLOWGATE_BUSY = 2     /* refused: from the Start call when already running (Start
                             returns 0), or from the thread when the check failed */
};

/* Real-time codes. */
enum {
    REALTIME_STREAMING = 3,        /* the start command was accepted */
    REALTIME_START_FAILED = 4,     /* factors, temperature or start command failed */
    REALTIME_LINK_LOST = 5,        /* the device stopped answering */
    REALTIME_ENDED = 6,            /* the stream ended */
    REALTIME_VC_FAILED = 11,       /* raw-stream model only */
    REALTIME_NO_TIDAL = 12,        /* raw-stream model only */
    REALTIME_VC_READY = 13,        /* raw-stream model only */
    REALTIME_TOO_FEW_BREATHS = 14, /* raw-stream model only */
    REALTIME_SAMPLE = 20,          /* p1 = float[3] */
    REALTIME_RESULT = 21,          /* p1 = NULL or RAW_SAMPLE[], p2 = GATHER_RESULT */
    REALTIME_WAITING = 25          /* raw-stream model only; p1 = float[3] */
};

/* Upload codes. */
enum {
    UPLOAD_FAILED = 0,    /* first record failed, or too many failed requests */
    UPLOAD_ENDED = 6,
    UPLOAD_COUNTS = 7,    /* data = int[5] {total, FVC, VC, MVV, MV} */
    UPLOAD_RECORD = 22,   /* patient, data = DEVICE_TEST, points */
    UPLOAD_STOPPED = 23,
    UPLOAD_NO_RECORD = 24 /* no record of the requested kind; always from a model
                             that stores no tests */
};

/* Calibration: 0 failure; 31 to 40 map the device's calibration state. */
enum {
    CALIBRATION_FAILED = 0
};

/* ---- Reading and writing the device without waiting on it -----------------
 * StartReadDevice queues the connection check and the reads named in items
 * and returns at once (1; 0 for no callback, no item or an unknown item).
 * They run on a thread of the library's own, in the order of the items'
 * values, after the requests queued before. Each calls back with the result of the
 * export it stands for: READ_CONNECTION that of CheckConnect, READ_TIME that
 * of GetDevTime, READ_FACTORS that of SetScaler(0, ...), READ_VERSION that
 * of GetDevVer, with what they read in the DEVICE_READING. A request's last
 * callback is READ_DONE, with the result 1 and a null reading: a callback
 * that reads the DEVICE_READING must check the pointer first. A request that
 * finds the link not connected (never checked, its last check failed, or
 * closed since, as at the end of every run) begins with the check as if
 * READ_CONNECTION were named, and calls it back. After a failed check the
 * link is not connected: the reads behind it fail at once and the device is
 * sent nothing.
 * StartWriteDevice queues in the same way, on the same thread and in the
 * same order, the READ_ items and the WRITE_ items named in items, the
 * arguments of the writes taken from writing (copied: the record need not
 * outlive the call). It returns 0 for no callback, an unknown item, no item,
 * or no writing when WRITE_TIME, WRITE_FACTORS or WRITE_PATIENT is named.
 * A write calls back with the result of its export (WRITE_TIME that of
 * SetDevTime, WRITE_FACTORS that of SetScaler(1, ...), WRITE_PATIENT that
 * of SetPatInfo, WRITE_CLEAR_DATA that of ClearData) and an empty
 * DEVICE_READING; it checks its arguments as its export does.
 * StopReadDevice cancels every request queued so far, reads and writes, for
 * a caller that goes away: once it has returned none of them calls back and
 * none not yet begun is sent. It never waits for the device; a request under
 * way ends within the read time-out, or at once when the link is closed (a
 * write under way may have reached the device). A connection check under
 * way gives up, making no link; one opening the link at that moment is
 * closed by a CloseDevice called after the cancel: the device hears nothing
 * of it once that CloseDevice has returned. The callback may queue or
 * cancel requests; it must not wait on a thread that cancels them.
 */
enum {
    READ_CONNECTION = 1,
    READ_TIME = 2,
    READ_FACTORS = 4,
    READ_VERSION = 8,
    READ_DONE = 16,
    WRITE_TIME = 32,
    WRITE_FACTORS = 64,
    WRITE_PATIENT = 128,
    WRITE_CLEAR_DATA = 256
};

/* What one read brought; valid only during the callback. */
typedef struct DEVICE_READING {
    int32_t time[7];                  /* year, month, day, hour, minute, second, millisecond */
    int32_t factors[2];               /* expiration, inspiration */
    char first[DEVICE_TEXT_LENGTH];   /* the two version texts */
    char second[DEVICE_TEXT_LENGTH];
} DEVICE_READING;

/* The arguments of the writes of StartWriteDevice (148 bytes); each write
 * uses its own fields only. */
typedef struct DEVICE_WRITING {
    int32_t time[7];        /* WRITE_TIME: year, month, day, hour, minute, second, millisecond */
    int32_t factors[2];     /* WRITE_FACTORS: expiration, inspiration */
    DEVICE_PATIENT patient; /* WRITE_PATIENT */
} DEVICE_WRITING;

/* item: the READ_ or WRITE_ item done, or READ_DONE; result: 1 success, 0
 * failure; reading: what the item read, NULL with READ_DONE. */
typedef void (*READ_CALLBACK)(int item, int result, const DEVICE_READING* reading);

/* ---- Exports ------------------------------------------------------------ */

FLOWGATE_API int CheckConnect(void);
FLOWGATE_API int CloseDevice(void);

FLOWGATE_API int GetDevTime(int* year, int* month, int* day, int* hour, int* minute,
                            int* second, int* millisecond);
FLOWGATE_API int SetDevTime(int year, int month, int day, int hour, int minute, int second,
                            int millisecond);
FLOWGATE_API int ClearData(void);
FLOWGATE_API int SetPatInfo(DEVICE_PATIENT patient);

/* The Stop functions wait for the run to wind down; the RequestStop
 * functions do not (see "Stopping a run" above). */
FLOWGATE_API int StartRealGather(REALTIME_CALLBACK callback, GATHER_PARAM* params);
FLOWGATE_API int StopRealGather(void);
FLOWGATE_API int RequestStopRealGather(void);

/* kind 0 all kinds, 1 to 4 one kind */
FLOWGATE_API int StartUpLoadData(UPLOAD_CALLBACK callback, int kind);
FLOWGATE_API int StopUpLoadData(void);
FLOWGATE_API int RequestStopUpLoadData(void);

/* litres: the calibration syringe volume */
FLOWGATE_API int StartScaler(CALIBRATION_CALLBACK callback, int litres);
FLOWGATE_API int StopScaler(void);
FLOWGATE_API int RequestStopScaler(void);
/* write 1 writes the two factors, 0 reads them */
FLOWGATE_API int SetScaler(int write, int* expiration, int* inspiration);
FLOWGATE_API int SetWaitData(int a, int b);

FLOWGATE_API int GetProduct(PRODUCT_INFO* out);
/* two buffers of at least DEVICE_TEXT_LENGTH characters */
FLOWGATE_API int GetDevVer(char* first, char* second);
FLOWGATE_API int GetDevName(char* name);
FLOWGATE_API int GetDevSerial(char* serial);

/* See "Reading and writing the device without waiting on it" above. */
FLOWGATE_API int StartReadDevice(READ_CALLBACK callback, int items);
FLOWGATE_API int StartWriteDevice(READ_CALLBACK callback, int items, const DEVICE_WRITING* writing);
FLOWGATE_API int StopReadDevice(void);

/* Needs no device; may be called while a worker runs. */
FLOWGATE_API PREDICT_OUTPUT GetPredicted(DEVICE_PATIENT patient);

/* Shapes of the exports for binding by name at run time. */
typedef int (*CheckConnectFunc)(void);
typedef int (*CloseDeviceFunc)(void);
typedef int (*GetDevTimeFunc)(int*, int*, int*, int*, int*, int*, int*);
typedef int (*SetDevTimeFunc)(int, int, int, int, int, int, int);
typedef int (*ClearDataFunc)(void);
typedef int (*SetPatInfoFunc)(DEVICE_PATIENT);
typedef int (*StartRealGatherFunc)(REALTIME_CALLBACK, GATHER_PARAM*);
typedef int (*StopRealGatherFunc)(void);
typedef int (*RequestStopRealGatherFunc)(void);
typedef int (*StartUpLoadDataFunc)(UPLOAD_CALLBACK, int);
typedef int (*StopUpLoadDataFunc)(void);
typedef int (*RequestStopUpLoadDataFunc)(void);
typedef int (*StartScalerFunc)(CALIBRATION_CALLBACK, int);
typedef int (*StopScalerFunc)(void);
typedef int (*RequestStopScalerFunc)(void);
typedef int (*SetScalerFunc)(int, int*, int*);
typedef int (*SetWaitDataFunc)(int, int);
typedef int (*GetProductFunc)(PRODUCT_INFO*);
typedef int (*GetDevVerFunc)(char*, char*);
typedef int (*GetDevNameFunc)(char*);
typedef int (*GetDevSerialFunc)(char*);
typedef int (*StartReadDeviceFunc)(READ_CALLBACK, int);
typedef int (*StartWriteDeviceFunc)(READ_CALLBACK, int, const DEVICE_WRITING*);
typedef int (*StopReadDeviceFunc)(void);
typedef PREDICT_OUTPUT (*GetPredictedFunc)(DEVICE_PATIENT);

#ifdef __cplusplus
} /* extern "C" */

static_assert(sizeof(DEVICE_PATIENT) == 112, "DEVICE_PATIENT layout");
static_assert(offsetof(DEVICE_PATIENT, testTime) == 40, "DEVICE_PATIENT layout");
static_assert(offsetof(DEVICE_PATIENT, deviceWord1) == 60, "DEVICE_PATIENT layout");
static_assert(offsetof(DEVICE_PATIENT, reserved) == 68, "DEVICE_PATIENT layout");
static_assert(offsetof(DEVICE_PATIENT, recordNumber) == 80, "DEVICE_PATIENT layout");
static_assert(offsetof(DEVICE_PATIENT, standard) == 88, "DEVICE_PATIENT layout");
static_assert(offsetof(DEVICE_PATIENT, weight) == 100, "DEVICE_PATIENT layout");
static_assert(offsetof(DEVICE_PATIENT, extra) == 108, "DEVICE_PATIENT layout");
static_assert(sizeof(DEVICE_TEST) == 100 * 4, "DEVICE_TEST layout");
static_assert(offsetof(DEVICE_TEST, values) == 8, "DEVICE_TEST layout");
static_assert(sizeof(GATHER_PARAM) == 16, "GATHER_PARAM layout");
static_assert(sizeof(DEVICE_WRITING) == 148, "DEVICE_WRITING layout");
static_assert(offsetof(DEVICE_WRITING, patient) == 36, "DEVICE_WRITING layout");
static_assert(offsetof(GATHER_RESULT, test) == 12, "GATHER_RESULT layout");
static_assert(DEVICE_TEST_MAX_VALUES >= 95, "GATHER_RESULT has room for 95 values");
static_assert(sizeof(RAW_SAMPLE) == 8, "RAW_SAMPLE layout");
static_assert(sizeof(PRODUCT_INFO) == 36, "PRODUCT_INFO layout");
static_assert(offsetof(PRODUCT_INFO, version) == 16, "PRODUCT_INFO layout");
static_assert(sizeof(CURVE_POINT) == 12, "CURVE_POINT layout");
static_assert(sizeof(PREDICT_OUTPUT) == PREDICT_OUTPUT_COUNT * 4, "PREDICT_OUTPUT layout");
static_assert(offsetof(PREDICT_OUTPUT, ela) == 40 * 4, "PREDICT_OUTPUT layout");
static_assert(offsetof(PREDICT_OUTPUT, mvv) == 43 * 4, "PREDICT_OUTPUT layout");
static_assert(sizeof(float) == 4 && sizeof(int) == 4, "32-bit fields");
#else
_Static_assert(sizeof(DEVICE_PATIENT) == 112, "DEVICE_PATIENT layout");
_Static_assert(sizeof(PRODUCT_INFO) == 36, "PRODUCT_INFO layout");
_Static_assert(sizeof(DEVICE_WRITING) == 148, "DEVICE_WRITING layout");
_Static_assert(sizeof(CURVE_POINT) == 12, "CURVE_POINT layout");
_Static_assert(sizeof(PREDICT_OUTPUT) == PREDICT_OUTPUT_COUNT * 4, "PREDICT_OUTPUT layout");
#endif

#endif /* FLOWGATE_H */
