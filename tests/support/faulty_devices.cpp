/*
 * Each operation that takes a site asks the plan first and reaches the real device only if no
 * failure is raised. A planted failure therefore has no partial effect: nothing is written, read
 * or renamed. Files opened here are wrapped with the same plan, so failures planted for later
 * reads, writes and closes reach them too.
 */
#include "support/faulty_devices.h"

namespace meridox::test {

void FaultyFile::write(std::string_view bytes, Site site) {
  // Raising here leaves the real file as it was, with none of the bytes written.
  plan_.check(site);
  inner_->write(bytes, site);
}

std::string FaultyFile::readField(Site site) {
  plan_.check(site);
  return inner_->readField(site);
}

std::string FaultyFile::readLine(Site site) {
  plan_.check(site);
  return inner_->readLine(site);
}

bool FaultyFile::atEnd(Site site) {
  plan_.check(site);
  return inner_->atEnd(site);
}

std::string FaultyFile::readRecord(int64_t number, Site site) {
  plan_.check(site);
  return inner_->readRecord(number, site);
}

void FaultyFile::writeRecord(int64_t number, std::string_view data, Site site) {
  plan_.check(site);
  inner_->writeRecord(number, data, site);
}

void FaultyFile::close(Site site) {
  // A planted failure leaves the file closed, as a real one does.
  try {
    plan_.check(site);
  } catch (const Failure&) {
    // Destroys the real file and leaves inner_ null, so no forwarding call may follow on this
    // wrapper. A failure from the real close below is outside this try and leaves inner_ in place.
    inner_.reset();
    throw;
  }
  inner_->close(site);
}

std::string FaultyFile::readAt(int64_t offset, size_t count, Site site) {
  plan_.check(site);
  return inner_->readAt(offset, count, site);
}

int64_t FaultyFile::length(Site site) {
  plan_.check(site);
  return inner_->length(site);
}

void FaultyFile::setModifiedTime(int64_t seconds, Site site) {
  plan_.check(site);
  inner_->setModifiedTime(seconds, site);
}

std::unique_ptr<File> FaultyFileSystem::open(std::string_view name, OpenMode mode, Site site) {
  plan_.check(site);
  // The real open runs first; if it raises, no wrapper is made and its failure passes on
  // unchanged.
  return std::make_unique<FaultyFile>(inner_.open(name, mode, site), plan_);
}

void FaultyFileSystem::remove(std::string_view name, Site site) {
  plan_.check(site);
  inner_.remove(name, site);
}

void FaultyFileSystem::replace(std::string_view from, std::string_view to, Site site) {
  plan_.check(site);
  inner_.replace(from, to, site);
}

std::vector<std::string> FaultyFileSystem::list(std::string_view pattern, Site site) {
  plan_.check(site);
  return inner_.list(pattern, site);
}

std::unique_ptr<File> FaultyPrinter::open(std::string_view device, Site site) {
  plan_.check(site);
  return std::make_unique<FaultyFile>(inner_.open(device, site), plan_);
}

void FaultyPrinter::setWidth(std::string_view device, int width, Site site) {
  plan_.check(site);
  inner_.setWidth(device, width, site);
}

void FaultySerialPort::open(std::string_view openString, Site site) {
  plan_.check(site);
  inner_.open(openString, site);
}

void FaultySerialPort::reconfigure(std::string_view openString, Site site) {
  plan_.check(site);
  inner_.reconfigure(openString, site);
}

void FaultySerialPort::write(std::string_view bytes, Site site) {
  plan_.check(site);
  inner_.write(bytes, site);
}

void FaultySerialPort::drain(Site site) {
  plan_.check(site);
  inner_.drain(site);
}

// Each poll for waiting bytes is a visit, so the `after` of a plan for this site counts polls, not
// bytes.
int FaultySerialPort::waiting(Site site) {
  plan_.check(site);
  return inner_.waiting(site);
}

std::string FaultySerialPort::read(int count, Site site) {
  // A failure here takes no bytes from the port, so a later read can still get them.
  plan_.check(site);
  return inner_.read(count, site);
}

}  // namespace meridox::test
