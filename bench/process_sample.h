#pragma once
// What a running process holds, read from /proc/<pid>: its resident memory
// (VmRSS), its threads and its open descriptors.
namespace bench {

struct ProcessSample {
    long residentKilobytes = 0;
    long threads = 0;
    long descriptors = 0;
};

// A Failure when the process is gone or its files cannot be read.
ProcessSample sampleProcess(int pid);

}  // namespace bench
