/*
 * Breath analysis of the raw-stream spirometer (libbrev1 / libbrev2).
 *
 * The device sends one raw sample per turbine pulse: a time stamp in units of
 * 10 microseconds. Each pulse stands for a fixed volume, the calibration factor
 * of its direction times 0.1 mL. The library turns the time-stamp differences
 * into flow values on a 2 ms grid and, at the end of each expiration or
 * inspiration, into the fourteen phase results below.
 *
 * Plain C interface; one analysis per process (the real-time thread's), no
 * locking. The caller resolves the functions by name through the typedefs.
 */
#ifndef BREATH_ANALYSIS_H
#define BREATH_ANALYSIS_H

#if defined(_WIN32)
#define BREV_API __declspec(dllexport)
#else
#define BREV_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Units of the interface. */
#define PF_TICK_SECONDS 0.00001   /* one unit of a raw time stamp */
#define PF_GRID_SECONDS 0.002     /* spacing of the flow values of PF_gOneCircle */
#define PF_FACTOR_LITRES 0.0001   /* litres per pulse per unit of calibration factor */

/* Phases for PF_anaSetStatus. */
enum { PF_PHASE_EXPIRATION = 0, PF_PHASE_INSPIRATION = 1 };

/* The phase results r0..r13 delivered by PF_pfrst. Every value is finite and
 * 0 when the phase moved no air. Timed volumes and times count from the
 * back-extrapolated start of the phase. Names are those of an expiration; an
 * inspiration gives the same measures of the inspired air (FIVC, FIV1, PIF,
 * FIF25...). */
enum {
    PF_R_VOLUME = 0,       /* FVC / FIVC: volume of the phase, L */
    PF_R_VOLUME_05S = 1,   /* FEV0.5, L */
    PF_R_VOLUME_1S = 2,    /* FEV1 / FIV1, L */
    PF_R_VOLUME_3S = 3,    /* FEV3, L */
    PF_R_VOLUME_6S = 4,    /* FEV6, L */
    PF_R_PEAK_FLOW = 5,    /* PEF / PIF, L/s */
    PF_R_VOLUME_075S = 6,  /* FEV0.75, L */
    PF_R_FLOW_25 = 7,      /* FEF25: flow when 25 % of the volume has passed, L/s */
    PF_R_FLOW_50 = 8,      /* FEF50, L/s */
    PF_R_FLOW_75 = 9,      /* FEF75, L/s */
    PF_R_FLOW_25_75 = 10,  /* FEF25-75: mean flow between 25 % and 75 %, L/s */
    PF_R_TIME = 11,        /* FET: time from the extrapolated start to the last pulse, s */
    PF_R_BACK_VOLUME = 12, /* EVOL: back-extrapolated volume, L */
    PF_R_PEAK_TIME = 13,   /* time from the extrapolated start to the peak flow (the start of its window), ms */
    PF_RESULT_COUNT = 14
};

/* Starts a run: stores the calibration factors (0.1 mL per pulse, after the
 * BTPS correction) and sets the run clock to 0. Once per run, first. */
BREV_API void PF_SetScaler(int expirationFactor, int inspirationFactor);

/* Resets the analysis of the current phase and its results; the run clock
 * goes on. At the start of the run and after every phase end. */
BREV_API void PF_anaInit(void);

/* Sets the direction of the coming pulses: PF_PHASE_EXPIRATION (0) or
 * PF_PHASE_INSPIRATION (1); it picks the calibration factor. */
BREV_API void PF_anaSetStatus(int phase);

/* Feeds one raw sample: its time stamp minus the previous one (the first
 * from 0), in 10 us units. A sample not later than the last pulse is dropped. */
BREV_API void PF_anaStart(int delta);

/* Number of 2 ms grid points passed by the last feed (at most 65535). */
BREV_API unsigned short PF_gOCCount(void);

/* The flow (L/s, a magnitude) at each of those grid points, oldest first. Never
 * NULL; when the count is 0 the first value holds the current flow. */
BREV_API const float* PF_gOneCircle(void);

/* Computes the results of the phase fed since the last PF_anaInit. */
BREV_API void PF_anaGetResult(void);

/* The PF_RESULT_COUNT results of the last PF_anaGetResult: copied into buffer
 * and buffer returned, or the library's own array when buffer is NULL. */
BREV_API const float* PF_pfrst(float* buffer);

typedef void (*PF_SetScalerFn)(int, int);
typedef void (*PF_anaInitFn)(void);
typedef void (*PF_anaSetStatusFn)(int);
typedef void (*PF_anaStartFn)(int);
typedef unsigned short (*PF_gOCCountFn)(void);
typedef const float* (*PF_gOneCircleFn)(void);
typedef void (*PF_anaGetResultFn)(void);
typedef const float* (*PF_pfrstFn)(float*);

#ifdef __cplusplus
}
#endif

#endif /* BREATH_ANALYSIS_H */
