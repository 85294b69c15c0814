// The HDF5 C library as this folder uses it: identifiers that close
// themselves, the library's own error report silenced (a failure reaches the
// user as one line of ours, never as the library's stack of messages), and
// the reason the library gives for the last failure.
#pragma once

#include <hdf5.h>

#include <string>
#include <utility>

namespace cov::formats::hdf5 {

// An identifier of an open object (file, group, dataset, attribute,
// dataspace, datatype or property list), closed when the Id goes.
class Id {
 public:
  using Closer = herr_t (*)(hid_t);
  Id() = default;
  Id(hid_t id, Closer closer) : id_(id), closer_(closer) {}
  ~Id() { reset(); }
  Id(Id&& other) noexcept
      : id_(std::exchange(other.id_, H5I_INVALID_HID)), closer_(other.closer_) {}
  Id& operator=(Id&& other) noexcept {
    if (this != &other) {
      reset();
      id_ = std::exchange(other.id_, H5I_INVALID_HID);
      closer_ = other.closer_;
    }
    return *this;
  }
  Id(const Id&) = delete;
  Id& operator=(const Id&) = delete;

  hid_t get() const { return id_; }
  bool valid() const { return id_ >= 0; }
  // Closes now and says whether the library could (a file's last writes
  // happen at its close).
  bool close();

 private:
  void reset() {
    if (id_ >= 0 && closer_) closer_(id_);
    id_ = H5I_INVALID_HID;
  }
  hid_t id_ = H5I_INVALID_HID;
  Closer closer_ = nullptr;
};

inline Id file_id(hid_t id) { return {id, H5Fclose}; }
inline Id group_id(hid_t id) { return {id, H5Gclose}; }
inline Id dataset_id(hid_t id) { return {id, H5Dclose}; }
inline Id attribute_id(hid_t id) { return {id, H5Aclose}; }
inline Id space_id(hid_t id) { return {id, H5Sclose}; }
inline Id type_id(hid_t id) { return {id, H5Tclose}; }
inline Id property_id(hid_t id) { return {id, H5Pclose}; }

// Turns off the library's printing of its error stack for the calling
// thread (the library keeps that setting per thread); every entry point of
// this folder calls it first.
void silence_library_errors();

// What the library says of its last failure on this thread, in a few words
// ("file signature not found", "truncated file"): the most detailed message
// of its error stack; empty when it has none. The stack is cleared.
std::string library_reason();

}  // namespace cov::formats::hdf5
