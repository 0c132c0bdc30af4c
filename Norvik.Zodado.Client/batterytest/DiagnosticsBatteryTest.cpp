// Diagnostics: the battery health test. Two readings, taken apart by a pause,
// are checked for plausibility, decoded and judged by the verdict routines;
// every step is narrated into the battery test log.
#include "Norvik.Zodado.Client/krel/Diagnostics.h"

#include "Norvik.Zodado.Client/batterytest/BatteryFunctionalTest.h"
#include "Norvik.Zodado.Client/batterytest/BatteryTestCommandHelper.h"
#include "Norvik.Zodado.Client/batterytest/BatteryTestDecode.h"
#include "Norvik.Zodado.Client/batterytest/BatteryTestLog.h"
#include "Norvik.Zodado.Client/krel/PowerControl.h"
#include "Norvik.Zodado.Client/krel/WorkerWait.h"
#include "Platform/core/Clock.h"
#include "Platform/core/FailureText.h"

#include <pugixml.hpp>

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands {

namespace {

using namespace Helper;

constexpr const char* kFailureLine = "Exception thrown for GetBatteryTest() function. \n";
// Marks a verdict that was not reached because its test did not run.
constexpr std::uint16_t kNotRun = BatteryFunctionalTest::NotRun;

std::string N(long long value)
{
    return std::to_string(value);
}

// Used for the LowVoltageDisable and Batt_LTemp lines of the variable dump; the other flags there
// go through LogFlag and appear in capitals.
const char* MixedFlag(bool value)
{
    return value ? "True" : "False";
}

// One run at a time: runs share the log and the SMBIOS facts.
std::mutex& BatteryTestRunMutex()
{
    // A function-local static is created on first use, and C++ makes that initialisation
    // thread-safe.
    static std::mutex mutex;
    return mutex;
}

// Integer division that a zero divisor turns into the run's failure path.
int Percent(unsigned part, unsigned whole, const char* what)
{
    if (whole == 0) {
        throw std::domain_error(std::string(what) + " is 0");
    }
    // Multiplies before dividing and drops the fraction: 2999 of 4000 gives 74, not 75, which
    // matters for the thresholds in DecideChargeTest.
    return static_cast<int>(part * 100 / whole);
}

bool PlausibleDesignVoltage(unsigned dv)
{
    // Four inclusive bands in mV with gaps between them: 11400 passes, while 11800 lies between
    // two bands and fails.
    return (dv >= 12000 && dv <= 17840) || (dv >= 10680 && dv <= 11640) || (dv >= 7120 && dv <= 7720) ||
           (dv >= 3560 && dv <= 3850);
}

// Holds the state of one run over one battery. Run calls the steps in a fixed order, and each step
// reads members that earlier ones filled, so they cannot be reordered freely. The three records
// belong to the caller and are written as the run proceeds, so a run that stops early leaves them
// partly filled. Exceptions are not handled here, apart from two optional queries; GetBatteryTest
// turns them into a false result.
class BatteryTestRun {
public:
    BatteryTestRun(const Diagnostics& diagnostics, std::uint8_t index, NorvikBatteryResults& results,
                   NorvikBatteryProperties& properties, NorvikBatteryVariables& variables)
        : d_(diagnostics), i_(index), results_(results), properties_(properties), variables_(variables)
    {
    }

    // True means a verdict was stored, including the early ones for a non-Norvik battery or
    // implausible data. False means a reading could not be obtained. The early exits skip
    // LogParameters and FillVariables, so the properties and most of the variables keep what the
    // caller passed in.
    bool Run(bool shouldWait)
    {
        Prepare();
        ReadPlatform();
        // The first power reading decides whether charge control is queried; the charge test
        // itself is decided on the readings taken after the pause.
        const bool ac1 = helper_.GetACPowerStatus();
        Log("ACPowerOn: " + std::string(LogFlag(ac1)) + "\n");
        const bool adapter1 = helper_.GetSmartAdapterStatus(adapterStatus_);
        Log("ACadapterOK: " + std::string(LogFlag(adapter1)) + "\n");
        Log("SmartAdapterStatus: " + N(static_cast<long long>(adapterStatus_)) + "\n");

        if (!ReadBattery("1. GetBatteryInfo Failed, exiting...\n", "GetBatteryInfo first pass retrieved successfully.\n")) {
            return false;
        }
        // Needs the CTLabel from the first reading, and comes before the plausibility check, so a
        // non-Norvik battery gets NotRun verdicts whatever its values look like.
        variables_.NonNorvikBatteryDetection = d_.NonNorvikBatteryDetection(data_.CTLabel);
        if (variables_.NonNorvikBatteryDetection == 1) {
            Log("Battery has been determined to be NON-NORVIK.\n");
            SetVerdicts(kNotRun, kNotRun, kNotRun);
            return true;
        }
        // Looks at the first reading only. Implausible data ends the run here, before the pause.
        if (!Plausible()) {
            SetVerdicts(BatteryFunctionalTest::BATT_TEST_BATTERY_INVALID_DATA_RETURNED,
                        BatteryFunctionalTest::BATT_TEST_BATTERY_INVALID_DATA_RETURNED, kNotRun);
            return true;
        }

        chargeControl_ = NotSupported;
        if (ac1) {
            // A failure of this query does not end the run. The status falls back to NotSupported,
            // and Derive then judges charging by the measured current.
            try {
                std::uint64_t word = 0;
                chargeControl_ = helper_.GetChargeControlStatus(word);
            } catch (...) {
                Platform::LogCaughtException("Battery test: the charge-control status");
                Log("GetChargeControlStatus(out ulBatteryChargeControl) threw an exception\n");
                chargeControl_ = NotSupported;
            }
        }
        helper_.ChargeControlSupported = chargeControl_;
        // The ten seconds separate the two readings. The run lock is held meanwhile, so another
        // battery's run waits too.
        if (shouldWait) {
            Platform::GetClock().SleepFor(Platform::Milliseconds(10000));
        }

        ac2_ = helper_.GetACPowerStatus();
        Log("Get After 10s ACPowerOn: " + std::string(LogFlag(ac2_)) + "\n");
        adapter2_ = helper_.GetSmartAdapterStatus(adapterStatus_);
        Log("Get After 10s ACadapterOK: " + std::string(LogFlag(adapter2_)) + "\n");
        // Reads into the same data_ and info_ as the first pass, so everything from here on works
        // with the later values.
        if (!ReadBattery("2. GetBatteryInfo Failed, exiting...\n", "GetBatteryInfo Second pass retrieved successfully.\n")) {
            return false;
        }

        // Comes before the percentage because it also fills the caller's properties; they are then
        // delivered even if a FullChargeCapacity of 0 makes Percent throw.
        LogParameters();
        // The charge level relative to what the battery can hold now, not to its design capacity.
        // Derive and DecideChargeTest depend on it.
        chargePercent_ = Percent(data_.RemainingCapacity, info_.FullChargeCapacity, "FullChargeCapacity");
        Log("Current Battery Charge Percentage: " + N(chargePercent_) + "%\n");
        // Order matters from here: the charge test decision needs the derived flags, the verdicts
        // need that decision, and the variables are logged after they are filled.
        Derive();
        DecideChargeTest();
        Judge();
        FillVariables();
        LogVariables();
        return true;
    }

private:
    void Log(const std::string& message) const { d_.BatteryTestWriteLog(message); }

    void SetVerdicts(std::int32_t overallAndLogic, std::int32_t logic, std::int32_t charge)
    {
        // The first value goes to the working record and to the overall result; despite its name,
        // the logic result comes from the second argument.
        data_.TestResult = overallAndLogic;
        results_.uiOverallTestResult = overallAndLogic;
        results_.uiLogicTestResult = logic;
        results_.uiChargeTestResult = charge;
    }

    void Prepare()
    {
        // The caller's record may hold values from an earlier run, so these fields are reset
        // before anything can fail.
        variables_.Batt_LTemp = false;
        variables_.NonNorvikBatteryDetection = 0;
        variables_.RecalledBatteryDetection = 0;
        variables_.BatteryHealthManagerSetting = NORVIK_BAT_HEALTH_MAN_OPTIONS_BAT_UNKNOWN;
        variables_.BatteryCareFunctionSetting = -1;
        Log("==================================================================\n");
        Log("UWP BatteryTest - Version 1.17.4.3\n");
    }

    void ReadPlatform()
    {
        d_.GetSMBIOSInformation();
        try {
            // Waits for the asynchronous count on a worker. An exception here only sets the count
            // to 0 and the run continues, whereas one from the other queries in this method ends
            // the run.
            detectedCount_ = Helper::Detail::RunOnWorkerAndWait([this] { return d_.GetBatteriesDetectedAsync(); });
        } catch (...) {
            Platform::LogCaughtException("Battery test: the detected battery count");
            Log("GetBatteriesDetectedAsync() threw an exception\n");
            detectedCount_ = 0;
        }
        Log("DetectedBatteryCount: " + N(detectedCount_) + "\n");
        results_.deviceInstance = i_;
        Log("BatteryIndex: " + N(i_) + "\n");
        supportedCount_ = d_.GetSupportedBatteryCount();
        Log("batCountSupported = " + N(supportedCount_) + "\n");

        // Returns the setting and fills its text. Both go straight into the caller's record, so
        // FillVariables does not copy them, and DecideChargeTest reads them from there.
        variables_.BatteryHealthManagerSetting = d_.GetBatteryHealthManager(variables_.BatteryHealthManagerStr);
        variables_.BatteryCareFunctionSetting = d_.GetBatteryCareFunction();
        variables_.Batt_LTemp = d_.GetBatteryLowTemp(i_);

        // The extender is asked first and the optimizer only if no extender is found. The status
        // below falls back separately, by the same rule.
        auto extender = d_.GetAdaptiveBatteryExtender();
        if (extender == NORVIK_ADAPTIVE_BATTERY_NOT_FOUND) {
            extender = d_.GetAdaptiveBatteryOptimizer();
        }
        auto status = d_.GetAdaptiveBatteryExtenderStatus();
        if (status == NORVIK_ADAPTIVE_BATTERY_STATUS_NOT_FOUND) {
            status = d_.GetAdaptiveBatteryOptimizerStatus();
        }
        adaptiveText_ = d_.SetAdaptiveBatteryExtenderString(extender, status);
    }

    // False, after `failedLine`, when the firmware gave no battery information.
    bool ReadBattery(const char* failedLine, const char* readLine)
    {
        std::string text;
        // Missing information returns false and logs the caller's line, while text that is not XML
        // throws and ends in the failure path of GetBatteryTest.
        if (!PowerControl().GetBatteryInfo(i_, text)) {
            Log(failedLine);
            return false;
        }
        pugi::xml_document document;
        if (!document.load_buffer(text.data(), text.size())) {
            throw std::invalid_argument("the battery information is no XML document");
        }
        Log(readLine);
        helper_.ParseBatteryData(&document, data_, info_);
        return true;
    }

    bool Plausible()
    {
        const std::string battery = "Battery at Index " + N(i_);
        // The checks stop at the first failure, so the log names a single reason.
        // FullChargeCapacity is not checked here; a 0 there is caught later by Percent.
        if (!PlausibleDesignVoltage(info_.DesignVoltage)) {
            Log(battery + " failed Bogus data check due to invalid design voltages.\n");
            return false;
        }
        if (info_.DesignCapacity == 0) {
            Log(battery + " failed Bogus data check due to Design Capacity equals 0.\n");
            return false;
        }
        // Exactly 200 still passes.
        if (info_.Temperature > 200) {
            Log(battery + " failed Bogus data check due to temperature reading greater than 200 degrees celsius.\n");
            return false;
        }
        Log(battery + " passed bogus data validation\n");
        Log(battery + " is present\n");
        // Set on success only, so a battery with implausible data is not marked present by this
        // check.
        data_.Present = true;
        return true;
    }

    void LogParameters()
    {
        // Copies before logging, so the log shows exactly the values the caller receives.
        // Capacity, labels and serial number come from data_, the remaining measurements from
        // info_.
        auto& p = properties_;
        p.DesignCapacity = info_.DesignCapacity;
        p.FullChargeCapacity = info_.FullChargeCapacity;
        p.RemainingCapacity = data_.RemainingCapacity;
        p.MaxError = info_.MaxError;
        p.CycleCount = info_.CycleCount;
        p.Temperature = info_.Temperature;
        p.Voltage = info_.Voltage;
        p.Current = info_.Current;
        p.DesignVoltage = info_.DesignVoltage;
        p.StatusWord = info_.StatusWord;
        p.CellVoltage1 = info_.CellVoltage1;
        p.CellVoltage2 = info_.CellVoltage2;
        p.CellVoltage3 = info_.CellVoltage3;
        p.CellVoltage4 = info_.CellVoltage4;
        p.Manufacturer = data_.Manufacturer;
        p.SerialNumber = data_.SerialNumber;
        p.CTLabel = data_.CTLabel;

        Log("Battery Parameters: \n");
        Log("DesignCapacity: " + N(p.DesignCapacity) + "[mAh]\n");
        Log("FullChargeCapacity: " + N(p.FullChargeCapacity) + "[mAh]\n");
        Log("RemainingCapacity: " + N(p.RemainingCapacity) + "[mAh]\n");
        Log("CycleCount: " + N(p.CycleCount) + "\n");
        Log("Temperature: " + N(p.Temperature) + " degrees celsius\n");
        Log("Voltage: " + N(p.Voltage) + "[mV]\n");
        Log("Current: " + N(p.Current) + "[mA]\n");
        Log("DesignVoltage: " + N(p.DesignVoltage) + "[mV]\n");
        Log("StatusWord: " + N(p.StatusWord) + "\n");
        d_.DumpStatusWordToLog(p.StatusWord);
        Log("CellVoltage1: " + N(p.CellVoltage1) + "[mV]\n");
        Log("CellVoltage2: " + N(p.CellVoltage2) + "[mV]\n");
        Log("CellVoltage3: " + N(p.CellVoltage3) + "[mV]\n");
        Log("CellVoltage4: " + N(p.CellVoltage4) + "[mV]\n");
        Log("Manufacturer: " + p.Manufacturer + "\n");
        Log("SerialNumber: " + p.SerialNumber + "\n");
        Log("CTLabel: " + p.CTLabel + "\n");
    }

    void Derive()
    {
        // The decoders throw on a name too short for them, for example an empty one, and that ends
        // the whole run without a verdict.
        data_.WarrantyLength = decode_.GetBatteryWarrantyLength(data_.Manufacturer);
        data_.CalibrationType = decode_.GetBatteryCalibrationType(data_.Manufacturer);
        data_.DesignCycleCount = decode_.GetBatteryDesignCycleCount(data_.Manufacturer);
        data_.TempAlarm = (info_.StatusWord & BatteryFunctionalTest::BATT_STATUS_OVER_TEMP_ALARM) != 0;
        // 45 degrees is still acceptable, but an over-temperature alarm in the status word
        // overrules the measured temperature.
        data_.ChargeTempOk = info_.Temperature <= 45 && !data_.TempAlarm;
        // With charge control supported the current does not matter; without it, a current other
        // than 0 is required. Any other status gives false.
        data_.BatteryCharge = chargeControl_ == Supported || (chargeControl_ == NotSupported && info_.Current != 0);
        data_.FullChargeStatus = (info_.StatusWord & BatteryFunctionalTest::BATT_STATUS_FULLY_CHARGED) != 0;
        // Full-charge capacity as a share of design capacity: 3600 of 4500 gives 80. A battery
        // that holds more than its design value is capped at 100.
        data_.ChargeCapacity = static_cast<std::uint16_t>(
            std::min(Percent(info_.FullChargeCapacity, info_.DesignCapacity, "DesignCapacity"), 100));
        // The charge percentage is not capped, so values above 100 count as full as well.
        data_.FullCharge = chargePercent_ > 99;
        // The check below only sets these flags and may return early for an unknown supplier or
        // date, so they must be cleared first.
        data_.DeepDischarge = false;
        data_.LowVoltageDisable = false;
        decode_.BatteryCheckDeepDischargeAndLowVoltage(data_, info_);
    }

    void DecideChargeTest()
    {
        const int p = chargePercent_;
        data_.ChargeTest = false;
        // IfInPeakshift stands last, so it is called only when every other condition holds.
        // LogWhyNoChargeTest walks through the same conditions in the same order; a change here
        // must be made there too.
        const bool eligible = ac2_ && data_.BatteryCharge && data_.ChargeTempOk && !data_.FullChargeStatus && p < 90 &&
                              adapter2_ && !data_.DeepDischarge && !data_.LowVoltageDisable && !d_.IfInPeakshift();
        if (!eligible) {
            LogWhyNoChargeTest();
            return;
        }
        data_.ChargeTest = true;
        // A current of 0 gets this far only when charge control is Supported, because
        // BatteryCharge otherwise requires a current. The vetoes below cover batteries that draw
        // nothing because a charge limit holds them, which must not be judged as a charging
        // failure.
        const bool noCurrent = info_.Current == 0;
        const std::string choice = "\"" + variables_.BatteryHealthManagerStr + "\".\n";
        const std::int32_t care = variables_.BatteryCareFunctionSetting;
        const std::int32_t manager = variables_.BatteryHealthManagerSetting;
        // Only withdraws the test and never grants it, so the order of the vetoes does not affect
        // the result. Several may apply, and each logs its own line.
        const auto veto = [this](const std::string& line) {
            Log(line);
            data_.ChargeTest = false;
        };
        // The threshold lies 4 points below the limit: at 46% without current the battery counts
        // as held at its 50% limit, while at 45% the test still runs.
        if (care == 50 && noCurrent && p >= 46) {
            veto("Will not check battery charging because the Current is 0 and battery is greater than or equal to "
                 "the 46%~50% range. Battery Care Function is enabled to 50%.\n");
        }
        if (care == 80 && noCurrent && p >= 76) {
            veto("Will not check battery charging because the Current is 0 and battery is greater than or equal to "
                 "the 76%~80% range. Battery Care Function is enabled to 80%.\n");
        }
        // Manager and care settings are checked independently. At 78% without current this mode
        // vetoes the test, while the minimize mode further down does so from 80%.
        if (manager == NORVIK_BAT_HEALTH_MAN_OPTIONS_BAT_NORVIK_MAN && noCurrent && p >= 75) {
            veto("Will not check battery charging because the Current is 0[mA] and battery is greater than or equal "
                 "to the 75%~80% range. Battery Health Management is enabled to " +
                 choice);
        }
        if (manager == NORVIK_BAT_HEALTH_MAN_OPTIONS_BAT_MAX_HEALTH && noCurrent && p >= 75) {
            veto("Will not check battery charging because the Current is 0 and battery is greater than or equal to "
                 "the 75%~80% range. Battery Health Management is enabled to " +
                 choice);
        }
        // Since eligibility already requires less than 90%, this veto takes effect from 80% to
        // 89%.
        if (manager == NORVIK_BAT_HEALTH_MAN_OPTIONS_BAT_MINIMIZE_BATT_HEALTH && noCurrent && p >= 80) {
            veto("Will not check battery charging because the Current is 0 and battery is greater than or equal to "
                 "the 80%~100% range. Battery Health Management is enabled to " +
                 choice);
        }
        // Unlike the vetoes above, this one depends on the board and the battery index alone, not
        // on current or charge level.
        if (d_.IsWendrelCPC(Diagnostics::SystemID) && (i_ == 1 || i_ == 2)) {
            veto("Wendrel PC Detected therefore will not enable charge test for external batteries.\n");
        }
    }

    void LogWhyNoChargeTest()
    {
        // Stays null if IfInPeakshift was true in DecideChargeTest but is false when asked again
        // here; nothing is logged then.
        const char* reason = nullptr;
        if (!ac2_) {
            // Only the first failing condition is reported, even when several fail.
            reason = "Will not check battery charging since AC Power is not ON\n";
        } else if (!data_.BatteryCharge) {
            reason = "Will not check battery charging since the BatteryCharge variable is FALSE\n";
        } else if (!data_.ChargeTempOk) {
            reason = "Will not check battery charging since the TempCharge variable is FALSE\n";
        } else if (data_.FullChargeStatus) {
            reason = "Will not check battery charging since the FullChargeStatus variable is TRUE\n";
        } else if (chargePercent_ >= 90) {
            reason = "Will not check battery charging since the remaining capacity is bigger than 90%\n";
        } else if (!adapter2_) {
            reason = "Will not check battery charging since AC Adapter is not OK\n";
        } else if (data_.DeepDischarge) {
            reason = "Will not check battery charging since the DeepDischarge variable is TRUE\n";
        } else if (data_.LowVoltageDisable) {
            reason = "Will not check battery charging since the LowVoltageDisable variable is TRUE\n";
        } else if (d_.IfInPeakshift()) {
            reason = "Will not check battery charging since System is currently in Battery Peakshift.\n";
        }
        if (reason) {
            Log(reason);
        }
    }

    std::uint16_t Functional(bool chargeChecks) const
    {
        // Passes the same derived facts each time; only chargeChecks differs between the calls in
        // Judge.
        return verdicts_.NorvikBatteryFunctionalTestLogic(
            info_, ac2_, data_.ChargeCapacity, chargeChecks, data_.BatteryCharge, data_.ChargeTempOk,
            data_.DeepDischarge, data_.LowVoltageDisable, variables_.Batt_LTemp,
            static_cast<std::uint16_t>(detectedCount_));
    }

    void Judge()
    {
        const std::string battery = "Battery " + N(i_);
        // Without a charge test, one verdict serves as both overall and logic result, and the
        // charge result is NotRun.
        if (!data_.ChargeTest) {
            Log(battery + " Charge not detected, Executing Battery Test without Charge State Test.\n");
            const std::uint16_t verdict = Functional(false);
            SetVerdicts(verdict, verdict, kNotRun);
        } else {
            Log(battery + "  Executing Battery Logical State Test. \n");
            // With a charge test the three results are computed separately: logic without the
            // charge checks, charge on its own, and overall with the charge checks included.
            results_.uiLogicTestResult = Functional(false);
            Log(battery + "  Executing Battery Charge State Test. \n");
            results_.uiChargeTestResult = verdicts_.NorvikBatteryChargeTestLogic(info_, true);
            Log(battery + "  Executing Battery Combined Test to get overall result. \n");
            data_.TestResult = Functional(true);
            results_.uiOverallTestResult = data_.TestResult;
        }
        Log("Battery Test Results: \n");
        Log("  **uiOverallTestResult: " + N(results_.uiOverallTestResult) + "\n");
        Log("  **uiLogicTestResult: " + N(results_.uiLogicTestResult) + "\n");
        Log("  **uiChargeTestResult: " + N(results_.uiChargeTestResult) + "\n");
    }

    void FillVariables()
    {
        // Copies the derived state to the caller. The health manager, care function,
        // low-temperature and detection fields are missing here because earlier steps wrote them
        // directly.
        auto& v = variables_;
        v.BatteryIndex = i_;
        v.WarrantyLength = data_.WarrantyLength;
        v.CalibrationType = data_.CalibrationType;
        v.ChargeTempOk = data_.ChargeTempOk;
        v.ChargeTest = data_.ChargeTest;
        v.ChargeCapacity = data_.ChargeCapacity;
        v.TempAlarm = data_.TempAlarm;
        v.DeepDischarge = data_.DeepDischarge;
        v.FullCharge = data_.FullCharge;
        v.FullChargeStatus = data_.FullChargeStatus;
        v.BatteryCharge = data_.BatteryCharge;
        v.DesignCycleCount = data_.DesignCycleCount;
        v.LowVoltageDisable = data_.LowVoltageDisable;
        v.ChargeControlSupported = chargeControl_;
        v.AdaptiveBatteryOptimizer = adaptiveText_;
        // Power and adapter state are those read after the pause, the same ones the charge test
        // decision used.
        v.ACPowerOn = ac2_;
        v.ACAdapterOK = adapter2_;
        v.BatteryCount = static_cast<std::uint16_t>(detectedCount_);
        v.SystemBatterySupport = supportedCount_;
    }

    void LogVariables()
    {
        // Reads the caller's record rather than the working members, so it must run after
        // FillVariables.
        const auto& v = variables_;
        Log("Battery Debug Variables: \n");
        Log("BatteryIndex: " + N(v.BatteryIndex) + "\n");
        Log("WarrantyLength: " + N(v.WarrantyLength) + "\n");
        Log("CalibrationType: " + N(v.CalibrationType) + "\n");
        Log("ChargeControlSupported: " + N(v.ChargeControlSupported) + "\n");
        Log(std::string("ChargeTempOk: ") + LogFlag(v.ChargeTempOk) + "\n");
        Log(std::string("ChargeTest: ") + LogFlag(v.ChargeTest) + "\n");
        Log("ChargeCapacity: " + N(v.ChargeCapacity) + "\n");
        Log(std::string("TempAlarm: ") + LogFlag(v.TempAlarm) + "\n");
        Log(std::string("DeepDischarge: ") + LogFlag(v.DeepDischarge) + "\n");
        Log(std::string("FullCharge: ") + LogFlag(v.FullCharge) + "\n");
        Log(std::string("FullChargeStatus: ") + LogFlag(v.FullChargeStatus) + "\n");
        Log(std::string("ACAdapterOK: ") + LogFlag(v.ACAdapterOK) + "\n");
        Log(std::string("BatteryCharge: ") + LogFlag(v.BatteryCharge) + "\n");
        Log("DesignCycleCount: " + N(v.DesignCycleCount) + "\n");
        Log(std::string("LowVoltageDiable: ") + MixedFlag(v.LowVoltageDisable) + "\n");
        Log("AdaptiveBatteryOptimizer: " + v.AdaptiveBatteryOptimizer + "\n");
        Log(std::string("ACPowerOn: ") + LogFlag(v.ACPowerOn) + "\n");
        Log("BatteryCount: " + N(v.BatteryCount) + "\n");
        Log("SystemBatterySupport: " + N(v.SystemBatterySupport) + "\n");
        Log(std::string("Batt_Ltemp: ") + MixedFlag(v.Batt_LTemp) + "\n");
        Log("Non-Norvik Battery Status: " + N(v.NonNorvikBatteryDetection) + "\n");
        Log("Recalled Battery Status: " + N(v.RecalledBatteryDetection) + "\n");

        const std::int32_t manager = v.BatteryHealthManagerSetting;
        // Relies on the order of the constants: a setting above the minimize option is logged as
        // not supported.
        if (manager <= NORVIK_BAT_HEALTH_MAN_OPTIONS_BAT_MINIMIZE_BATT_HEALTH) {
            Log("Battery Health Manager Setting: " + N(manager) + "- " + v.BatteryHealthManagerStr + ".\n");
        } else {
            Log("Battery Health Manager Setting: " + N(manager) + "- Not Supported.\n");
        }
        // -1 is also the value Prepare starts with, before the setting is queried.
        if (v.BatteryCareFunctionSetting == -1) {
            Log("Battery Care Function Setting: (-1) Not Supported\n");
        } else {
            Log("Battery Care Function Setting: " + N(v.BatteryCareFunctionSetting) + "\n");
        }
    }

    const Diagnostics& d_;
    const std::uint8_t i_;
    // References to the caller's records, which must outlive the run; GetBatteryTest creates the
    // run on its stack and finishes it before returning.
    NorvikBatteryResults& results_;
    NorvikBatteryProperties& properties_;
    NorvikBatteryVariables& variables_;

    BatteryTestCommandHelper helper_;
    BatteryTestDecode decode_;
    BatteryFunctionalTest verdicts_;
    // Working values of the run. Both readings are parsed into this pair, and Derive adds its
    // results to data_.
    BatteryData data_;
    BatteryInfo info_;
    std::uint64_t adapterStatus_ = 99;
    std::int32_t detectedCount_ = 0;
    std::uint32_t supportedCount_ = 0;
    std::string adaptiveText_;
    ChargeControlSupport chargeControl_ = NotSupported;
    // The readings after the pause. The first ones stay local to Run because no later step needs
    // them.
    bool ac2_ = false;
    bool adapter2_ = false;
    int chargePercent_ = 0;
};

Platform::Task<BatteryTestOutcome> RunBatteryTestOnWorker(std::uint8_t index, bool shouldWait,
                                                          BatteryTestOutcome records)
{
    // Leaves the caller's thread first, because the test blocks for the pause and for its log
    // writes.
    co_await Platform::resume_background();
    // Uses a Diagnostics object of its own, so the task does not depend on the one it was started
    // from. The records are the coroutine's own copy and go back to the caller even when Completed
    // is false.
    records.Completed = Diagnostics().GetBatteryTest(index, records.BatteryResults, records.BatteryProperties,
                                                      records.BatteryVariables, shouldWait);
    co_return records;
}

} // namespace

bool Diagnostics::GetBatteryTest(std::uint8_t byteBatteryIndex, NorvikBatteryResults& BatteryResults,
                                 NorvikBatteryProperties& BatteryProperties, NorvikBatteryVariables& BatteryVariables,
                                 bool shouldWait) const
{
    // Taken before anything is logged and held until the failure line is written, so entries of
    // two runs do not mix.
    std::lock_guard oneRun(BatteryTestRunMutex());
    try {
        BatteryTestRun run(*this, byteBatteryIndex, BatteryResults, BatteryProperties, BatteryVariables);
        // Every exception from the run, such as a short battery name, a zero capacity or a failed
        // log append, ends in the handler below and becomes false.
        return run.Run(shouldWait);
    } catch (...) {
        Platform::LogCaughtException("Battery test of battery ", byteBatteryIndex);
        // The log itself may be what failed, and writing to it again can throw once more; the
        // inner handler keeps that from reaching the caller.
        try {
            BatteryTestWriteLog(kFailureLine);
        } catch (...) {
            Platform::LogCaughtException("Battery test: its failure line");
        }
        return false;
    }
}

Platform::Task<BatteryTestOutcome> Diagnostics::GetBatteryTestAsync(std::uint8_t byteBatteryIndex, bool shouldWait,
                                                                    BatteryTestOutcome records) const
{
    // Passes values only and no reference to this object, so the object may be gone before the
    // task completes.
    return RunBatteryTestOnWorker(byteBatteryIndex, shouldWait, std::move(records));
}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands
