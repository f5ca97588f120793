// Devices that fail as a FaultPlan says: each wraps a real device and consults the plan
// at the site the caller names before every operation that takes one, so every such
// operation can fail without the device itself knowing of faults.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/printer.h"
#include "platform/serial_port.h"
#include "support/fault_plan.h"

namespace meridox::test {

// Owns the real file, unlike the other wrappers, which borrow their device. The sites passed in by
// the caller select the failure, so two files used at the same site share one plan and its counts.
class FaultyFile final : public File {
 public:
  FaultyFile(std::unique_ptr<File> inner, FaultPlan& plan)
      : inner_(std::move(inner)), plan_(plan) {}

  void write(std::string_view bytes, Site site) override;
  std::string readField(Site site) override;
  std::string readLine(Site site) override;
  bool atEnd(Site site) override;
  // Takes no site, so it goes straight through: it is not counted as a visit and cannot be made to
  // fail.
  void endReadingAt(int64_t offset) override { inner_->endReadingAt(offset); }
  std::string readRecord(int64_t number, Site site) override;
  void writeRecord(int64_t number, std::string_view data, Site site) override;
  std::string readAt(int64_t offset, size_t count, Site site) override;
  int64_t length(Site site) override;
  void setModifiedTime(int64_t seconds, Site site) override;
  std::optional<FileIdentity> identity() const override { return inner_->identity(); }
  std::optional<int64_t> modifiedSeconds() const override { return inner_->modifiedSeconds(); }
  // The one operation with an effect of its own on failure: it lets go of the real file before
  // passing the failure on.
  void close(Site site) override;

 private:
  std::unique_ptr<File> inner_;
  // Shared with the device that opened the file, so the plan must outlive every file still open.
  FaultPlan& plan_;
};

// Wraps a file system it does not own; both it and the plan must outlive this object.
class FaultyFileSystem final : public FileSystem {
 public:
  FaultyFileSystem(FileSystem& inner, FaultPlan& plan) : inner_(inner), plan_(plan) {}

  // The file opened is faulty too.
  std::unique_ptr<File> open(std::string_view name, OpenMode mode, Site site) override;
  void remove(std::string_view name, Site site) override;
  void replace(std::string_view from, std::string_view to, Site site) override;
  std::vector<std::string> list(std::string_view pattern, Site site) override;
  // Has no site to look up, so the real answer is always given.
  bool sameFile(std::string_view a, std::string_view b) override { return inner_.sameFile(a, b); }

 private:
  FileSystem& inner_;
  FaultPlan& plan_;
};

// A planted failure at the open site stops the device from being opened, while one at a write site
// strikes later, through the file that open() returned.
class FaultyPrinter final : public Printer {
 public:
  FaultyPrinter(Printer& inner, FaultPlan& plan) : inner_(inner), plan_(plan) {}

  // The device opened is faulty too.
  std::unique_ptr<File> open(std::string_view device, Site site) override;
  void setWidth(std::string_view device, int width, Site site) override;

 private:
  Printer& inner_;
  FaultPlan& plan_;
};

// Operations with a site can fail by plan; the state queries, break, hang-up and close go directly
// to the real port, so cleaning up after a planted failure is not itself disturbed by the plan.
class FaultySerialPort final : public SerialPort {
 public:
  FaultySerialPort(SerialPort& inner, FaultPlan& plan) : inner_(inner), plan_(plan) {}

  void open(std::string_view openString, Site site) override;
  void reconfigure(std::string_view openString, Site site) override;
  void close() override { inner_.close(); }
  bool isOpen() const override { return inner_.isOpen(); }
  std::optional<std::string> openTrouble() const override { return inner_.openTrouble(); }
  void write(std::string_view bytes, Site site) override;
  void drain(Site site) override;
  int waiting(Site site) override;
  // Forwarded so that the real port still learns of each wait.
  void waited() override { inner_.waited(); }
  int freeSpace() const override { return inner_.freeSpace(); }
  int capacity() const override { return inner_.capacity(); }
  std::string read(int count, Site site) override;
  void setBreak(bool on) override { inner_.setBreak(on); }
  bool inBreak() const override { return inner_.inBreak(); }
  bool lineTakesAByte() override { return inner_.lineTakesAByte(); }
  void hangUp() override { inner_.hangUp(); }
  // Gives the real device, not a wrapped one: what is done through this pointer passes the plan
  // by.
  SerialDevice* device() override { return inner_.device(); }
  const LineSettings& settings() const override { return inner_.settings(); }

 private:
  SerialPort& inner_;
  FaultPlan& plan_;
};

}  // namespace meridox::test
