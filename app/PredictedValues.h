#pragma once

#include "Flowgate.h"
#include "app/CaseInfo.h"

#include <QtGlobal>

// The predicted values of one person in the program's slots; units as in the
// parameter values. Every slot is a float but ela.
struct MY_PREDIENTPARAM {
    float fvc = 0;       //  0
    float pef = 0;       //  1
    float fev05 = 0;     //  2
    float fev1 = 0;      //  3
    float fev3 = 0;      //  4
    float fev6 = 0;      //  5
    float fev05Fvc = 0;  //  6
    float fev1Fvc = 0;   //  7
    float fev3Fvc = 0;   //  8
    float fev6Fvc = 0;   //  9
    float fev1Fev6 = 0;  // 10
    float fef25 = 0;     // 11
    float fef75 = 0;     // 12
    float fef2575 = 0;   // 13
    float fef50 = 0;     // 14
    float fev1Vc = 0;    // 15: the library has no predicted value for it
    float fivc = 0;      // 16
    float fiv1 = 0;      // 17
    float pif = 0;       // 18
    float fiv1Fivc = 0;  // 19
    float fif25 = 0;     // 20
    float fif75 = 0;     // 21
    float fif2575 = 0;   // 22
    float fif50 = 0;     // 23
    float fev1Fivc = 0;  // 24
    float fivcFvc = 0;   // 25
    float vc = 0;        // 26
    float ic = 0;        // 27
    float erv = 0;       // 28
    float irv = 0;       // 29
    float evc = 0;       // 30
    float ivc = 0;       // 31
    float tv = 0;        // 32
    float ve = 0;        // 33
    float rr = 0;        // 34
    float tI = 0;        // 35
    float tE = 0;        // 36
    float unused37 = 0;  // 37: no parameter
    float tvTi = 0;      // 38
    float tiTe = 0;      // 39
    float tiTtot = 0;    // 40
    qint32 ela = 0;      // 41: estimated lung age, whole years
    float fet = 0;       // 42
    float evol = 0;      // 43
    float mvv = 0;       // 44
};

// Asks the device-link library for the predicted values of the patient (sex,
// standard, age, height and weight) and copies them into values; slot 15 keeps
// what it held. When the library or its export cannot be had, values stay as
// they were and the reason goes to the debug log.
void GetPredictedValues(const DEVICE_PATIENT& patient, MY_PREDIENTPARAM& values);

// The patient record the predicted values are asked for: record number 1,
// sex, standard, age, height and weight of the case, everything else zero.
DEVICE_PATIENT PredictionPatient(const CASE_INFO& caseInfo);
