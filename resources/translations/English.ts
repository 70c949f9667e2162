<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>About</name>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Diruvidari spirometry workstation team</source>
        <translation>Diruvidari spirometry workstation team</translation>
    </message>
</context>
<context>
    <name>CaseManagerWidget</name>
    <message>
        <source>Visit history</source>
        <translation>Visit history</translation>
    </message>
    <message>
        <source>All</source>
        <translation>All</translation>
    </message>
</context>
<context>
    <name>ColorWidget</name>
    <message>
        <source>Best</source>
        <translation>Best</translation>
    </message>
    <message>
        <source>Worst</source>
        <translation>Worst</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignore</translation>
    </message>
</context>
<context>
    <name>ConclusionDlg</name>
    <message>
        <source>Conclusion</source>
        <translation>Conclusion</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>The conclusion could not be saved.</source>
        <translation>The conclusion could not be saved.</translation>
    </message>
</context>
<context>
    <name>DataFolderLock</name>
    <message>
        <source>Another Diruvidari is already working on the data folder %1. Only one program at a time may work on it: use the one that is open, or close it and start again.</source>
        <translation>Another Diruvidari is already working on the data folder %1. Only one program at a time may work on it: use the one that is open, or close it and start again.</translation>
    </message>
    <message>
        <source>The data folder %1 is locked from another computer: its lock file %2 names the computer %3 and the process %4. Only one program at a time may work on the folder. Once no program works on it on any computer (that computer may have stopped with the program open, or been renamed), the lock file may be removed; then start again.</source>
        <translation>The data folder %1 is locked from another computer: its lock file %2 names the computer %3 and the process %4. Only one program at a time may work on the folder. Once no program works on it on any computer (that computer may have stopped with the program open, or been renamed), the lock file may be removed; then start again.</translation>
    </message>
</context>
<context>
    <name>Draw</name>
    <message>
        <source>Flow speed</source>
        <translation>Flow speed</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Open dt file error</source>
        <translation>Open dt file error</translation>
    </message>
</context>
<context>
    <name>DrawTendencyChartWidget</name>
    <message>
        <source>Show predicted percent area</source>
        <translation>Show predicted percent area</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Conclusion</source>
        <translation>Conclusion</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Param</source>
        <translation>Param</translation>
    </message>
    <message>
        <source>Predicted</source>
        <translation>Predicted</translation>
    </message>
    <message>
        <source>Predict</source>
        <translation>Predict</translation>
    </message>
</context>
<context>
    <name>DrawWidget</name>
    <message>
        <source>Overspeed</source>
        <translation>Overspeed</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Flow</source>
        <translation>Flow</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignore</translation>
    </message>
    <message>
        <source>Partake in test</source>
        <translation>Partake in test</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Set best</source>
        <translation>Set best</translation>
    </message>
    <message>
        <source>Hide other</source>
        <translation>Hide other</translation>
    </message>
    <message>
        <source>First 1 curve</source>
        <translation>First 1 curve</translation>
    </message>
    <message>
        <source>First 3 curve</source>
        <translation>First 3 curve</translation>
    </message>
    <message>
        <source>All</source>
        <translation>All</translation>
    </message>
    <message>
        <source>More</source>
        <translation>More</translation>
    </message>
    <message>
        <source>pre</source>
        <translation>pre</translation>
    </message>
    <message>
        <source>after</source>
        <translation>after</translation>
    </message>
    <message>
        <source>The test could not be deleted from %1.</source>
        <translation>The test could not be deleted from %1.</translation>
    </message>
    <message>
        <source>The ranking could not be saved to %1.</source>
        <translation>The ranking could not be saved to %1.</translation>
    </message>
</context>
<context>
    <name>GetDataDlg</name>
    <message>
        <source>Male</source>
        <translation>Male</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>Female</translation>
    </message>
    <message>
        <source>Download device data</source>
        <translation>Download device data</translation>
    </message>
    <message>
        <source>Get data</source>
        <translation>Get data</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>Distribute</source>
        <translation>Distribute</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Gender</source>
        <translation>Gender</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Age</source>
        <translation>Age</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>Weight</source>
        <translation>Weight</translation>
    </message>
    <message>
        <source>Pre medical</source>
        <translation>Pre medical</translation>
    </message>
    <message>
        <source>After medical</source>
        <translation>After medical</translation>
    </message>
    <message>
        <source>Test time</source>
        <translation>Test time</translation>
    </message>
    <message>
        <source>Cancel all</source>
        <translation>Cancel all</translation>
    </message>
    <message>
        <source>Please click on check box in list</source>
        <translation>Please click on check box in list</translation>
    </message>
</context>
<context>
    <name>GetDataProgressDlg</name>
    <message>
        <source>Get device data</source>
        <translation>Get device data</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>Received %1 of %2 tests</source>
        <translation>Received %1 of %2 tests</translation>
    </message>
    <message>
        <source>The number of tests in the device could not be read</source>
        <translation>The number of tests in the device could not be read</translation>
    </message>
    <message>
        <source>No test data in device</source>
        <translation>No test data in device</translation>
    </message>
    <message>
        <source>Received %1 of %2 tests; cannot write to
%3</source>
        <translation>Received %1 of %2 tests; cannot write to
%3</translation>
    </message>
    <message>
        <source>Saving the received tests...</source>
        <translation>Saving the received tests...</translation>
    </message>
</context>
<context>
    <name>MainReportConclusionDlg</name>
    <message>
        <source>Conclusion</source>
        <translation>Conclusion</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Auto diagnosis</source>
        <translation>Auto diagnosis</translation>
    </message>
    <message>
        <source>Choose a visit with tests to save its conclusion.</source>
        <translation>Choose a visit with tests to save its conclusion.</translation>
    </message>
    <message>
        <source>The conclusion could not be saved to %1.</source>
        <translation>The conclusion could not be saved to %1.</translation>
    </message>
    <message>
        <source>Exceed report display.</source>
        <translation>Exceed report display.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>New</source>
        <translation>New</translation>
    </message>
    <message>
        <source>Create new patient</source>
        <translation>Create new patient</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Exit the application</source>
        <translation>Exit the application</translation>
    </message>
    <message>
        <source>System setting</source>
        <translation>System setting</translation>
    </message>
    <message>
        <source>Set device</source>
        <translation>Set device</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Get device data</source>
        <translation>Get device data</translation>
    </message>
    <message>
        <source>Trend chart</source>
        <translation>Trend chart</translation>
    </message>
    <message>
        <source>Conclusion</source>
        <translation>Conclusion</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Main menu</source>
        <translation>Main menu</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>The help page %1 is missing.</source>
        <translation>The help page %1 is missing.</translation>
    </message>
    <message>
        <source>The help page %1 cannot be opened.</source>
        <translation>The help page %1 cannot be opened.</translation>
    </message>
    <message>
        <source>Please choose item in list</source>
        <translation>Please choose item in list</translation>
    </message>
    <message>
        <source>No test data</source>
        <translation>No test data</translation>
    </message>
</context>
<context>
    <name>ManageFVC</name>
    <message>
        <source>Test qulity</source>
        <translation>Test qulity</translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation>Repeat</translation>
    </message>
</context>
<context>
    <name>ManageWidget</name>
    <message>
        <source>Current day</source>
        <translation>Current day</translation>
    </message>
    <message>
        <source>Current week</source>
        <translation>Current week</translation>
    </message>
    <message>
        <source>Current month</source>
        <translation>Current month</translation>
    </message>
    <message>
        <source>All</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>Male</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>Female</translation>
    </message>
    <message>
        <source>Visit records</source>
        <translation>Visit records</translation>
    </message>
    <message>
        <source>More</source>
        <translation>More</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Visit</source>
        <translation>Visit</translation>
    </message>
    <message>
        <source>The patient database %1 cannot be read:
%2</source>
        <translation>The patient database %1 cannot be read:
%2</translation>
    </message>
    <message>
        <source>Please choose item in list</source>
        <translation>Please choose item in list</translation>
    </message>
    <message>
        <source>Are you sure delete the patient&apos;s info?</source>
        <translation>Are you sure delete the patient&apos;s info?</translation>
    </message>
    <message>
        <source>Failed to delete the patient&apos;s info</source>
        <translation>Failed to delete the patient&apos;s info</translation>
    </message>
    <message>
        <source>Failed to move %1 to %2</source>
        <translation>Failed to move %1 to %2</translation>
    </message>
    <message>
        <source>NO.</source>
        <translation>NO.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Age</source>
        <translation>Age</translation>
    </message>
    <message>
        <source>Sex</source>
        <translation>Sex</translation>
    </message>
    <message>
        <source>Nation</source>
        <translation>Nation</translation>
    </message>
</context>
<context>
    <name>ParamList</name>
    <message>
        <source>Male</source>
        <translation>Male</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>Female</translation>
    </message>
    <message>
        <source>Test time</source>
        <translation>Test time</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Sex</source>
        <translation>Sex</translation>
    </message>
    <message>
        <source>Age</source>
        <translation>Age</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>Weight</source>
        <translation>Weight</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Best</source>
        <translation>Best</translation>
    </message>
    <message>
        <source>%Pred.</source>
        <translation>%Pred.</translation>
    </message>
    <message>
        <source>Pred.</source>
        <translation>Pred.</translation>
    </message>
    <message>
        <source>%CHG</source>
        <translation>%CHG</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignore</translation>
    </message>
    <message>
        <source> repeatable</source>
        <translation> repeatable</translation>
    </message>
    <message>
        <source> not repeatable</source>
        <translation> not repeatable</translation>
    </message>
    <message>
        <source>Less than 3 acceptable;</source>
        <translation>Less than 3 acceptable;</translation>
    </message>
    <message>
        <source>Initiation of expiration is explosive</source>
        <translation>Initiation of expiration is explosive</translation>
    </message>
    <message>
        <source>Initiation of expiration no explosive</source>
        <translation>Initiation of expiration no explosive</translation>
    </message>
    <message>
        <source>Expiration time less than</source>
        <translation>Expiration time less than</translation>
    </message>
    <message>
        <source>Expiration time is longer than</source>
        <translation>Expiration time is longer than</translation>
    </message>
    <message>
        <source>Select the test column in list to delete</source>
        <translation>Select the test column in list to delete</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>The table could not be saved to %1.</source>
        <translation>The table could not be saved to %1.</translation>
    </message>
    <message>
        <source>The report values could not be saved to %1.</source>
        <translation>The report values could not be saved to %1.</translation>
    </message>
    <message>
        <source>Test files that could not be read: %1</source>
        <translation>Test files that could not be read: %1</translation>
    </message>
</context>
<context>
    <name>PatientFolderCheck</name>
    <message>
        <source>This patient&apos;s record cannot be used: its id is not a valid folder name.</source>
        <translation>This patient&apos;s record cannot be used: its id is not a valid folder name.</translation>
    </message>
</context>
<context>
    <name>PatientInfoDlg</name>
    <message>
        <source>New</source>
        <translation>New</translation>
    </message>
    <message>
        <source>Modify</source>
        <translation>Modify</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>Male</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>Female</translation>
    </message>
    <message>
        <source>Base info</source>
        <translation>Base info</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Sex</source>
        <translation>Sex</translation>
    </message>
    <message>
        <source>Birthday</source>
        <translation>Birthday</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>cm (10~300)</source>
        <translation>cm (10~300)</translation>
    </message>
    <message>
        <source>Weight</source>
        <translation>Weight</translation>
    </message>
    <message>
        <source>kg (10~300)</source>
        <translation>kg (10~300)</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Set default</source>
        <translation>Set default</translation>
    </message>
    <message>
        <source>Obligatory fields</source>
        <translation>Obligatory fields</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Detail</source>
        <translation>Detail</translation>
    </message>
    <message>
        <source>Detail info</source>
        <translation>Detail info</translation>
    </message>
    <message>
        <source>Occupation</source>
        <translation>Occupation</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Postal code</source>
        <translation>Postal code</translation>
    </message>
    <message>
        <source>City</source>
        <translation>City</translation>
    </message>
    <message>
        <source>Province</source>
        <translation>Province</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>Country</translation>
    </message>
    <message>
        <source>Tel</source>
        <translation>Tel</translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>No smoker</source>
        <translation>No smoker</translation>
    </message>
    <message>
        <source>Smoker</source>
        <translation>Smoker</translation>
    </message>
    <message>
        <source>Ex-smoker</source>
        <translation>Ex-smoker</translation>
    </message>
    <message>
        <source>Physical examination</source>
        <translation>Physical examination</translation>
    </message>
    <message>
        <source>Physical regular examination</source>
        <translation>Physical regular examination</translation>
    </message>
    <message>
        <source>Visit info</source>
        <translation>Visit info</translation>
    </message>
    <message>
        <source>Smoke state</source>
        <translation>Smoke state</translation>
    </message>
    <message>
        <source>Visit reason</source>
        <translation>Visit reason</translation>
    </message>
    <message>
        <source>Symptoms</source>
        <translation>Symptoms</translation>
    </message>
    <message>
        <source>Risks</source>
        <translation>Risks</translation>
    </message>
    <message>
        <source>Prescriptions</source>
        <translation>Prescriptions</translation>
    </message>
    <message>
        <source>Lung diseases</source>
        <translation>Lung diseases</translation>
    </message>
    <message>
        <source>Other diseases</source>
        <translation>Other diseases</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>With * must fill</source>
        <translation>With * must fill</translation>
    </message>
    <message>
        <source>Please choose the brithday</source>
        <translation>Please choose the brithday</translation>
    </message>
    <message>
        <source>Height can&apos;t be null</source>
        <translation>Height can&apos;t be null</translation>
    </message>
    <message>
        <source>Weight can&apos;t be null</source>
        <translation>Weight can&apos;t be null</translation>
    </message>
    <message>
        <source>Height between 10~300</source>
        <translation>Height between 10~300</translation>
    </message>
    <message>
        <source>Weight between 10~300</source>
        <translation>Weight between 10~300</translation>
    </message>
    <message>
        <source>Save visit card information error</source>
        <translation>Save visit card information error</translation>
    </message>
    <message>
        <source>Failed to save visit info</source>
        <translation>Failed to save visit info</translation>
    </message>
    <message>
        <source>Failed to save the photo</source>
        <translation>Failed to save the photo</translation>
    </message>
    <message>
        <source>You have not made any changes</source>
        <translation>You have not made any changes</translation>
    </message>
    <message>
        <source>Failed to save patient info</source>
        <translation>Failed to save patient info</translation>
    </message>
    <message>
        <source>Saving the patient...</source>
        <translation>Saving the patient...</translation>
    </message>
</context>
<context>
    <name>PeakParamListWidget</name>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Test time</source>
        <translation>Test time</translation>
    </message>
    <message>
        <source>Please choose item in list</source>
        <translation>Please choose item in list</translation>
    </message>
    <message>
        <source>Are you sure to delete the items?</source>
        <translation>Are you sure to delete the items?</translation>
    </message>
    <message>
        <source>The test could not be deleted from %1.</source>
        <translation>The test could not be deleted from %1.</translation>
    </message>
</context>
<context>
    <name>PrintMainReport</name>
    <message>
        <source>Param</source>
        <translation>Param</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>Pred.</source>
        <translation>Pred.</translation>
    </message>
    <message>
        <source>Best</source>
        <translation>Best</translation>
    </message>
    <message>
        <source>%Pred.</source>
        <translation>%Pred.</translation>
    </message>
    <message>
        <source>Best1</source>
        <translation>Best1</translation>
    </message>
    <message>
        <source>Best2</source>
        <translation>Best2</translation>
    </message>
    <message>
        <source>Best3</source>
        <translation>Best3</translation>
    </message>
    <message>
        <source>Best*</source>
        <translation>Best*</translation>
    </message>
    <message>
        <source>%Pred.*</source>
        <translation>%Pred.*</translation>
    </message>
    <message>
        <source>Best1*</source>
        <translation>Best1*</translation>
    </message>
    <message>
        <source>Best2*</source>
        <translation>Best2*</translation>
    </message>
    <message>
        <source>Best3*</source>
        <translation>Best3*</translation>
    </message>
    <message>
        <source>%Change</source>
        <translation>%Change</translation>
    </message>
    <message>
        <source>Doctor signature</source>
        <translation>Doctor signature</translation>
    </message>
    <message>
        <source>F-V</source>
        <translation>F-V</translation>
    </message>
    <message>
        <source>V-T</source>
        <translation>V-T</translation>
    </message>
    <message>
        <source>VC</source>
        <translation>VC</translation>
    </message>
    <message>
        <source>MVV</source>
        <translation>MVV</translation>
    </message>
    <message>
        <source>MV</source>
        <translation>MV</translation>
    </message>
    <message>
        <source>after</source>
        <translation>after</translation>
    </message>
</context>
<context>
    <name>PrintReport</name>
    <message>
        <source>Trend chart</source>
        <translation>Trend chart</translation>
    </message>
    <message>
        <source>Conclusion</source>
        <translation>Conclusion</translation>
    </message>
    <message>
        <source>Doctor signature</source>
        <translation>Doctor signature</translation>
    </message>
</context>
<context>
    <name>PrintTendChartDlg</name>
    <message>
        <source>Print preview</source>
        <translation>Print preview</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Zoom In</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Zoom Out</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>e-Report</source>
        <translation>e-Report</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Diruvidari</source>
        <translation>Diruvidari</translation>
    </message>
    <message>
        <source>Pre</source>
        <translation>Pre</translation>
    </message>
    <message>
        <source>After</source>
        <translation>After</translation>
    </message>
    <message>
        <source>Slight</source>
        <translation>Slight</translation>
    </message>
    <message>
        <source>Moderate</source>
        <translation>Moderate</translation>
    </message>
    <message>
        <source>Moderately serious</source>
        <translation>Moderately serious</translation>
    </message>
    <message>
        <source>Serious</source>
        <translation>Serious</translation>
    </message>
    <message>
        <source>Very serious</source>
        <translation>Very serious</translation>
    </message>
    <message>
        <source>Normal lung volume test</source>
        <translation>Normal lung volume test</translation>
    </message>
    <message>
        <source>May be physiological</source>
        <translation>May be physiological</translation>
    </message>
    <message>
        <source>Obstructive abnormality</source>
        <translation>Obstructive abnormality</translation>
    </message>
    <message>
        <source>Restrictive anomaly</source>
        <translation>Restrictive anomaly</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>Chinese</translation>
    </message>
    <message>
        <source>Zel</source>
        <translation>Zel</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>Male</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>Female</translation>
    </message>
    <message>
        <source>No smoker</source>
        <translation>No smoker</translation>
    </message>
    <message>
        <source>Smoker</source>
        <translation>Smoker</translation>
    </message>
    <message>
        <source>Ex-smoker</source>
        <translation>Ex-smoker</translation>
    </message>
    <message>
        <source>Analysis Report</source>
        <translation>Analysis Report</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Sex</source>
        <translation>Sex</translation>
    </message>
    <message>
        <source>Age</source>
        <translation>Age</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>Weight</source>
        <translation>Weight</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Department</source>
        <translation>Department</translation>
    </message>
    <message>
        <source>Bed No.</source>
        <translation>Bed No.</translation>
    </message>
    <message>
        <source>IDCard</source>
        <translation>IDCard</translation>
    </message>
    <message>
        <source>Tel</source>
        <translation>Tel</translation>
    </message>
    <message>
        <source>Smoke state</source>
        <translation>Smoke state</translation>
    </message>
    <message>
        <source>Print time</source>
        <translation>Print time</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Pred.</source>
        <translation>Pred.</translation>
    </message>
    <message>
        <source>Best</source>
        <translation>Best</translation>
    </message>
    <message>
        <source>%Pred.</source>
        <translation>%Pred.</translation>
    </message>
    <message>
        <source>Best1</source>
        <translation>Best1</translation>
    </message>
    <message>
        <source>Best2</source>
        <translation>Best2</translation>
    </message>
    <message>
        <source>Best3</source>
        <translation>Best3</translation>
    </message>
    <message>
        <source>Best*</source>
        <translation>Best*</translation>
    </message>
    <message>
        <source>%Pred.*</source>
        <translation>%Pred.*</translation>
    </message>
    <message>
        <source>Best1*</source>
        <translation>Best1*</translation>
    </message>
    <message>
        <source>Best2*</source>
        <translation>Best2*</translation>
    </message>
    <message>
        <source>Best3*</source>
        <translation>Best3*</translation>
    </message>
    <message>
        <source>%Change</source>
        <translation>%Change</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Caucassian</source>
        <comment>nation</comment>
        <translation>Caucassian</translation>
    </message>
    <message>
        <source>Oriental</source>
        <comment>nation</comment>
        <translation>Oriental</translation>
    </message>
    <message>
        <source>Chinese</source>
        <comment>nation</comment>
        <translation>Chinese</translation>
    </message>
    <message>
        <source>Japanese</source>
        <comment>nation</comment>
        <translation>Japanese</translation>
    </message>
    <message>
        <source>Polynesian</source>
        <comment>nation</comment>
        <translation>Polynesian</translation>
    </message>
    <message>
        <source>North Indian</source>
        <comment>nation</comment>
        <translation>North Indian</translation>
    </message>
    <message>
        <source>South Indian</source>
        <comment>nation</comment>
        <translation>South Indian</translation>
    </message>
    <message>
        <source>Pakistan</source>
        <comment>nation</comment>
        <translation>Pakistan</translation>
    </message>
    <message>
        <source>African Descent</source>
        <comment>nation</comment>
        <translation>African Descent</translation>
    </message>
    <message>
        <source>Nation</source>
        <translation>Nation</translation>
    </message>
    <message>
        <source>All</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Birthday</source>
        <translation>Birthday</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Modify success</source>
        <translation>Modify success</translation>
    </message>
    <message>
        <source>Param</source>
        <translation>Param</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>Predict</source>
        <translation>Predict</translation>
    </message>
    <message>
        <source>%Predict</source>
        <translation>%Predict</translation>
    </message>
    <message>
        <source>%Predict*</source>
        <translation>%Predict*</translation>
    </message>
    <message>
        <source>Device connected</source>
        <translation>Device connected</translation>
    </message>
    <message>
        <source>Check the communication line</source>
        <translation>Check the communication line</translation>
    </message>
    <message>
        <source>Calibration success</source>
        <translation>Calibration success</translation>
    </message>
    <message>
        <source>Sync time success</source>
        <translation>Sync time success</translation>
    </message>
    <message>
        <source>Set param success</source>
        <translation>Set param success</translation>
    </message>
    <message>
        <source>Set patient info success</source>
        <translation>Set patient info success</translation>
    </message>
    <message>
        <source>Delete data success</source>
        <translation>Delete data success</translation>
    </message>
    <message>
        <source>pre</source>
        <translation>pre</translation>
    </message>
    <message>
        <source>after</source>
        <translation>after</translation>
    </message>
    <message>
        <source>Exceed report display.</source>
        <translation>Exceed report display.</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 already exists.
Do you want to replace it?</translation>
    </message>
    <message>
        <source>The report could not be saved as %1.</source>
        <translation>The report could not be saved as %1.</translation>
    </message>
    <message>
        <source>Stopping the device...</source>
        <translation>Stopping the device...</translation>
    </message>
</context>
<context>
    <name>RealTimeDlg</name>
    <message>
        <source>Param result error</source>
        <translation>Param result error</translation>
    </message>
    <message>
        <source>VC failed</source>
        <translation>VC failed</translation>
    </message>
    <message>
        <source>Least four smooth breaths</source>
        <translation>Least four smooth breaths</translation>
    </message>
    <message>
        <source>Four smooth breaths have finded</source>
        <translation>Four smooth breaths have finded</translation>
    </message>
    <message>
        <source>Least two breaths</source>
        <translation>Least two breaths</translation>
    </message>
    <message>
        <source>Real-time acquisition</source>
        <translation>Real-time acquisition</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>Overspeed,maximum acceptable speed 16.0L/s</source>
        <translation>Overspeed,maximum acceptable speed 16.0L/s</translation>
    </message>
    <message>
        <source>The test could not be saved: %1</source>
        <translation>The test could not be saved: %1</translation>
    </message>
    <message>
        <source>Saving the test...</source>
        <translation>Saving the test...</translation>
    </message>
</context>
<context>
    <name>ResultManager</name>
    <message>
        <source>Test time</source>
        <translation>Test time</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Select the test column in list to delete</source>
        <translation>Select the test column in list to delete</translation>
    </message>
    <message>
        <source>Conclusion</source>
        <translation>Conclusion</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>SearchCaseDlg</name>
    <message>
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Search patient</source>
        <translation>Search patient</translation>
    </message>
    <message>
        <source>Visit Date</source>
        <translation>Visit Date</translation>
    </message>
</context>
<context>
    <name>SelectPatientDlg</name>
    <message>
        <source>Diruvidari</source>
        <translation>Diruvidari</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Please choose item in list</source>
        <translation>Please choose item in list</translation>
    </message>
    <message>
        <source>No test of device patient %1 was found in %2 to move: it was moved or removed before. Its row stays in the list until &quot;Get data&quot; downloads the tests again.</source>
        <translation>No test of device patient %1 was found in %2 to move: it was moved or removed before. Its row stays in the list until &quot;Get data&quot; downloads the tests again.</translation>
    </message>
    <message>
        <source>Moving the tests...</source>
        <translation>Moving the tests...</translation>
    </message>
</context>
<context>
    <name>SetDeviceDlg</name>
    <message>
        <source>Age between 6~100</source>
        <translation>Age between 6~100</translation>
    </message>
    <message>
        <source>Height between 80~240</source>
        <translation>Height between 80~240</translation>
    </message>
    <message>
        <source>Weight between 15~250</source>
        <translation>Weight between 15~250</translation>
    </message>
    <message>
        <source>Communication line error</source>
        <translation>Communication line error</translation>
    </message>
    <message>
        <source>Push calibration barrel first,then pull.</source>
        <translation>Push calibration barrel first,then pull.</translation>
    </message>
    <message>
        <source>Device open error</source>
        <translation>Device open error</translation>
    </message>
    <message>
        <source>Again push pull barrel</source>
        <translation>Again push pull barrel</translation>
    </message>
    <message>
        <source>Again calibration</source>
        <translation>Again calibration</translation>
    </message>
    <message>
        <source>Check barrel volume</source>
        <translation>Check barrel volume</translation>
    </message>
    <message>
        <source>Calibration failed</source>
        <translation>Calibration failed</translation>
    </message>
    <message>
        <source>Scaler timeout</source>
        <translation>Scaler timeout</translation>
    </message>
    <message>
        <source>Push pull barrel</source>
        <translation>Push pull barrel</translation>
    </message>
    <message>
        <source>Set device</source>
        <translation>Set device</translation>
    </message>
    <message>
        <source>Patient info</source>
        <translation>Patient info</translation>
    </message>
    <message>
        <source>Calibration</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>About device</source>
        <translation>About device</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>Male</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>Female</translation>
    </message>
    <message>
        <source>Sex</source>
        <translation>Sex</translation>
    </message>
    <message>
        <source>Age</source>
        <translation>Age</translation>
    </message>
    <message>
        <source>(6~100)</source>
        <translation>(6~100)</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>cm (80~240)</source>
        <translation>cm (80~240)</translation>
    </message>
    <message>
        <source>Weight</source>
        <translation>Weight</translation>
    </message>
    <message>
        <source>kg (15~250)</source>
        <translation>kg (15~250)</translation>
    </message>
    <message>
        <source>Predict standard</source>
        <translation>Predict standard</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>Set patient info to device</source>
        <translation>Set patient info to device</translation>
    </message>
    <message>
        <source>Recapture</source>
        <translation>Recapture</translation>
    </message>
    <message>
        <source>Param calibration</source>
        <translation>Param calibration</translation>
    </message>
    <message>
        <source>Device expiration</source>
        <translation>Device expiration</translation>
    </message>
    <message>
        <source>New expiration</source>
        <translation>New expiration</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Barrel calibration</source>
        <translation>Barrel calibration</translation>
    </message>
    <message>
        <source>Capacity</source>
        <translation>Capacity</translation>
    </message>
    <message>
        <source>Synchro</source>
        <translation>Synchro</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Device time</source>
        <translation>Device time</translation>
    </message>
    <message>
        <source>System time</source>
        <translation>System time</translation>
    </message>
    <message>
        <source>Delete all</source>
        <translation>Delete all</translation>
    </message>
    <message>
        <source>Tests stored in the device</source>
        <translation>Tests stored in the device</translation>
    </message>
    <message>
        <source>Failed to synchronization device time</source>
        <translation>Failed to synchronization device time</translation>
    </message>
    <message>
        <source>Failed send to device</source>
        <translation>Failed send to device</translation>
    </message>
    <message>
        <source>Please input value 105~150</source>
        <translation>Please input value 105~150</translation>
    </message>
    <message>
        <source>The inspiration factor of the device is not known or not within 100~150: nothing was sent.</source>
        <translation>The inspiration factor of the device is not known or not within 100~150: nothing was sent.</translation>
    </message>
    <message>
        <source>Failed set param</source>
        <translation>Failed set param</translation>
    </message>
    <message>
        <source>Delete test data in device.
And not recoverable.</source>
        <translation>Delete test data in device.
And not recoverable.</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>Device version</source>
        <translation>Device version</translation>
    </message>
    <message>
        <source>Scaler cancel</source>
        <translation>Scaler cancel</translation>
    </message>
    <message>
        <source>Close device error</source>
        <translation>Close device error</translation>
    </message>
</context>
<context>
    <name>SystemSettingDlg</name>
    <message>
        <source>Predict</source>
        <translation>Predict</translation>
    </message>
    <message>
        <source>Best param value in all</source>
        <translation>Best param value in all</translation>
    </message>
    <message>
        <source>Best/Predict</source>
        <translation>Best/Predict</translation>
    </message>
    <message>
        <source>First 1 curve in all</source>
        <translation>First 1 curve in all</translation>
    </message>
    <message>
        <source>First 2 curve in all</source>
        <translation>First 2 curve in all</translation>
    </message>
    <message>
        <source>First 3 curve in all</source>
        <translation>First 3 curve in all</translation>
    </message>
    <message>
        <source>(Best after-Best pre)/Best pre</source>
        <translation>(Best after-Best pre)/Best pre</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Interface</source>
        <translation>Interface</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Points</source>
        <translation>Points</translation>
    </message>
    <message>
        <source>Area</source>
        <translation>Area</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Predict value</source>
        <translation>Predict value</translation>
    </message>
    <message>
        <source>First 1 curve</source>
        <translation>First 1 curve</translation>
    </message>
    <message>
        <source>First 3 curves</source>
        <translation>First 3 curves</translation>
    </message>
    <message>
        <source>All</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Main title</source>
        <translation>Main title</translation>
    </message>
    <message>
        <source>Sub title</source>
        <translation>Sub title</translation>
    </message>
    <message>
        <source>Report logo</source>
        <translation>Report logo</translation>
    </message>
    <message>
        <source>Doctor signature</source>
        <translation>Doctor signature</translation>
    </message>
    <message>
        <source>Page size</source>
        <translation>Page size</translation>
    </message>
    <message>
        <source>Print curves</source>
        <translation>Print curves</translation>
    </message>
    <message>
        <source>Print param columns</source>
        <translation>Print param columns</translation>
    </message>
    <message>
        <source>Footer information</source>
        <translation>Footer information</translation>
    </message>
    <message>
        <source>Print setting</source>
        <translation>Print setting</translation>
    </message>
    <message>
        <source>After taking medicine</source>
        <translation>After taking medicine</translation>
    </message>
    <message>
        <source>Print column max number</source>
        <translation>Print column max number</translation>
    </message>
    <message>
        <source>The settings could not be saved to %1: %2. The changes hold only until the program ends.</source>
        <translation>The settings could not be saved to %1: %2. The changes hold only until the program ends.</translation>
    </message>
</context>
<context>
    <name>TendDlg</name>
    <message>
        <source>Trend chart</source>
        <translation>Trend chart</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Pred.</source>
        <translation>Pred.</translation>
    </message>
    <message>
        <source>Test time</source>
        <translation>Test time</translation>
    </message>
</context>
<context>
    <name>TestFileMove</name>
    <message>
        <source>A move of tests that was cut short, recorded in %1, could not be completed, so the downloaded tests stay where they are. Make sure the data folder can be written (free disk space, its permissions), then try again.</source>
        <translation>A move of tests that was cut short, recorded in %1, could not be completed, so the downloaded tests stay where they are. Make sure the data folder can be written (free disk space, its permissions), then try again.</translation>
    </message>
    <message>
        <source>after medication</source>
        <translation>after medication</translation>
    </message>
    <message>
        <source>before medication</source>
        <translation>before medication</translation>
    </message>
    <message>
        <source>The test: patient %1, %2, %3 %4, file %5.</source>
        <translation>The test: patient %1, %2, %3 %4, file %5.</translation>
    </message>
    <message>
        <source>Its files lie at:%1</source>
        <translation>Its files lie at:%1</translation>
    </message>
    <message>
        <source>Not found: %1</source>
        <translation>Not found: %1</translation>
    </message>
    <message>
        <source>The record %1 of a move of tests that was cut short was set aside: %2.</source>
        <translation>The record %1 of a move of tests that was cut short was set aside: %2.</translation>
    </message>
    <message>
        <source>Until %1 is deleted, downloads leave its files in the staging folder where they are.</source>
        <translation>Until %1 is deleted, downloads leave its files in the staging folder where they are.</translation>
    </message>
    <message>
        <source>Until %1 is deleted, downloads leave these files in the staging folder where they are:%2</source>
        <translation>Until %1 is deleted, downloads leave these files in the staging folder where they are:%2</translation>
    </message>
    <message>
        <source>Once you have checked the files it names, delete %1.</source>
        <translation>Once you have checked the files it names, delete %1.</translation>
    </message>
    <message>
        <source>To put the test together, move its files into %1, then delete %2.</source>
        <translation>To put the test together, move its files into %1, then delete %2.</translation>
    </message>
    <message>
        <source>files of the test are not the ones it moved, so they were left as they are</source>
        <translation>files of the test are not the ones it moved, so they were left as they are</translation>
    </message>
    <message>
        <source>These paths are in the data folder; see the details.</source>
        <translation>These paths are in the data folder; see the details.</translation>
    </message>
    <message>
        <source>The data folder: %1</source>
        <translation>The data folder: %1</translation>
    </message>
    <message>
        <source>the record is not one this program wrote, so nothing in it was done</source>
        <translation>the record is not one this program wrote, so nothing in it was done</translation>
    </message>
    <message>
        <source>an earlier version of the program recorded it without what its files were, so it was neither finished nor undone</source>
        <translation>an earlier version of the program recorded it without what its files were, so it was neither finished nor undone</translation>
    </message>
</context>
<context>
    <name>VisitDlg</name>
    <message>
        <source>Visit Info</source>
        <translation>Visit Info</translation>
    </message>
    <message>
        <source>Save modify</source>
        <translation>Save modify</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>Weight</source>
        <translation>Weight</translation>
    </message>
    <message>
        <source>No smoker</source>
        <translation>No smoker</translation>
    </message>
    <message>
        <source>Smoker</source>
        <translation>Smoker</translation>
    </message>
    <message>
        <source>Ex-smoker</source>
        <translation>Ex-smoker</translation>
    </message>
    <message>
        <source>Physical examination</source>
        <translation>Physical examination</translation>
    </message>
    <message>
        <source>Physical regular examination</source>
        <translation>Physical regular examination</translation>
    </message>
    <message>
        <source>Smoke state</source>
        <translation>Smoke state</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Visit reason</source>
        <translation>Visit reason</translation>
    </message>
    <message>
        <source>Department</source>
        <translation>Department</translation>
    </message>
    <message>
        <source>Bed</source>
        <translation>Bed</translation>
    </message>
    <message>
        <source>Symptoms</source>
        <translation>Symptoms</translation>
    </message>
    <message>
        <source>Risks</source>
        <translation>Risks</translation>
    </message>
    <message>
        <source>Prescriptions</source>
        <translation>Prescriptions</translation>
    </message>
    <message>
        <source>Lung diseases</source>
        <translation>Lung diseases</translation>
    </message>
    <message>
        <source>Other diseases</source>
        <translation>Other diseases</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>Click change photo</source>
        <translation>Click change photo</translation>
    </message>
    <message>
        <source>New visit</source>
        <translation>New visit</translation>
    </message>
    <message>
        <source>History visit</source>
        <translation>History visit</translation>
    </message>
    <message>
        <source>Use the previous vist by default</source>
        <translation>Use the previous vist by default</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Height can&apos;t be null</source>
        <translation>Height can&apos;t be null</translation>
    </message>
    <message>
        <source>Weight can&apos;t be null</source>
        <translation>Weight can&apos;t be null</translation>
    </message>
    <message>
        <source>Height between 10~300</source>
        <translation>Height between 10~300</translation>
    </message>
    <message>
        <source>Weight between 10~300</source>
        <translation>Weight between 10~300</translation>
    </message>
    <message>
        <source>Current day&apos;s visit info is exist</source>
        <translation>Current day&apos;s visit info is exist</translation>
    </message>
    <message>
        <source>Save visit card information error</source>
        <translation>Save visit card information error</translation>
    </message>
    <message>
        <source>You have not made any changes</source>
        <translation>You have not made any changes</translation>
    </message>
    <message>
        <source>Failed to save the photo</source>
        <translation>Failed to save the photo</translation>
    </message>
    <message>
        <source>Are you sure delete the visit info?</source>
        <translation>Are you sure delete the visit info?</translation>
    </message>
    <message>
        <source>Failed to delete the visit info</source>
        <translation>Failed to delete the visit info</translation>
    </message>
</context>
<context>
    <name>trendBoxWidget</name>
    <message>
        <source>Show predict</source>
        <translation>Show predict</translation>
    </message>
</context>
</TS>
