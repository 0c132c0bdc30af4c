// The process-wide driver objects, one per driver name, made on first request.
// Names are compared exactly; any name the table does not hold (the empty
// name and "gpudriver" among them) gives the GDI driver.
#pragma once

#include <memory>
#include <string>

class CDriver;

CDriver* DriverForName(const std::string& name);

// Serves `driver` under `name` from now on (tests stand in a vendor's driver).
void InstallDriverForTest(const std::string& name, std::unique_ptr<CDriver> driver);
