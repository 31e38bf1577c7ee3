/*
 * Measures SVG documents and draws them into straight-alpha RGBA pixels. Parsing and measuring run
 * in the calling process. Drawing runs in a forked child that writes into shared memory and
 * reports each picture through a pipe, so one that hangs or crashes the child loses only itself.
 * Results keep the order of the input documents, and a failure is left as text in that document's
 * result.
 */
#include "engine/ui/SpriteAtlasRaster.h"

#include <cairo.h>
#include <fcntl.h>
#include <librsvg/rsvg.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <sstream>

namespace engine::atlas {

namespace {

// A measured document waiting to be drawn into its part of the shared pixels.
struct Job {
    size_t index = 0;  // into the results
    // Owned by RasteriseAll until all drawing is over; a forked child inherits the parsed
    // document.
    RsvgHandle* handle = nullptr;
    int w = 0, h = 0, stride = 0;
    size_t offset = 0;  // of its first byte in the shared pixels
};

std::string SystemError(const char* what) {
    return std::string(what) + " (" + std::strerror(errno) + ")";
}

// Parses and measures one document; null with the reason in `*error` when it cannot be used.
RsvgHandle* Measure(const std::string& svg, float scale, int maxSide, int* w, int* h, std::string* error) {
    GError* err = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &err);
    if (!handle) {
        *error = err ? err->message : "not an SVG document";
        if (err) g_error_free(err);
        return nullptr;
    }
    double dw = 0, dh = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &dw, &dh) || dw <= 0 || dh <= 0) {
        // No absolute width/height: fall back to the viewBox.
        gboolean hasViewBox = FALSE;
        RsvgRectangle vb{};
        rsvg_handle_get_intrinsic_dimensions(handle, nullptr, nullptr, nullptr, nullptr, &hasViewBox, &vb);
        if (hasViewBox) {
            dw = vb.width;
            dh = vb.height;
        }
    }
    // Rounds up so a partly covered last pixel keeps its place: 10.2 units at scale 1.5 give 15.3,
    // so 16 pixels.
    dw = std::ceil(dw * scale);
    dh = std::ceil(dh * scale);
    // Tested while still doubles, because converting a value outside the range of int is
    // undefined.
    if (!(dw >= 1 && dh >= 1 && dw <= maxSide && dh <= maxSide)) {  // also false for NaN
        g_object_unref(handle);
        std::ostringstream why;
        why << "size " << dw << "x" << dh << " is not usable (1 to " << maxSide << " pixels a side)";
        *error = why.str();
        return nullptr;
    }
    *w = int(dw);
    *h = int(dh);
    // The caller owns the handle and must release it with g_object_unref.
    return handle;
}

// Draws straight into the job's slice of the shared pixels; the surface only borrows that memory,
// so destroying it leaves the pixels in place.
bool Render(const Job& job, unsigned char* pixels) {
    cairo_surface_t* surf = cairo_image_surface_create_for_data(pixels + job.offset, CAIRO_FORMAT_ARGB32,
                                                                job.w, job.h, job.stride);
    cairo_t* cr = cairo_create(surf);
    RsvgRectangle viewport{0, 0, double(job.w), double(job.h)};
    bool ok = rsvg_handle_render_document(job.handle, cr, &viewport, nullptr);
    cairo_destroy(cr);
    cairo_surface_flush(surf);
    cairo_surface_destroy(surf);
    return ok;
}

// The child: draws jobs[first..] in order and reports each as its position and a status byte.
[[noreturn]] void DrawInChild(const std::vector<Job>& jobs, size_t first, unsigned char* pixels, int out) {
    // A record goes out only after its picture is drawn, so the parent converts finished pixels.
    // The child leaves through _exit, which skips the exit handlers and stdio buffers it copied
    // from the parent.
    for (size_t i = first; i < jobs.size(); ++i) {
        unsigned char record[5];
        // The position in `jobs`, not the document's index in the results.
        const uint32_t n = uint32_t(i);
        std::memcpy(record, &n, 4);
        record[4] = Render(jobs[i], pixels) ? 1 : 0;
        if (::write(out, record, sizeof record) != sizeof record) break;
    }
    ::_exit(0);
}

// Cairo's premultiplied ARGB32 to straight-alpha RGBA.
void Unpremultiply(const unsigned char* data, const Job& job, Raster& out) {
    out.w = job.w;
    out.h = job.h;
    out.rgba.assign(size_t(job.w) * size_t(job.h) * 4, 0);
    for (int y = 0; y < job.h; ++y)
        for (int x = 0; x < job.w; ++x) {
            uint32_t p;
            // Cairo stores a pixel as one native-endian 32-bit word, so reading it whole makes the
            // shifts below right on either byte order.
            std::memcpy(&p, data + size_t(y) * size_t(job.stride) + size_t(x) * 4, 4);
            uint32_t a = p >> 24;
            uint8_t* d = &out.rgba[(size_t(y) * size_t(job.w) + size_t(x)) * 4];
            // Stays at the zeros set by assign, and avoids dividing by zero below.
            if (a == 0) continue;
            // Adding a / 2 rounds to nearest: a stored 64 at alpha 128 gives (64 * 255 + 64) / 128
            // = 128. The cap covers a colour larger than its alpha.
            d[0] = uint8_t(std::min<uint32_t>(255, (((p >> 16) & 0xFF) * 255 + a / 2) / a));
            d[1] = uint8_t(std::min<uint32_t>(255, (((p >> 8) & 0xFF) * 255 + a / 2) / a));
            d[2] = uint8_t(std::min<uint32_t>(255, ((p & 0xFF) * 255 + a / 2) / a));
            d[3] = uint8_t(a);
        }
}

// Waits up to `seconds` for the next 5-byte record; false on time-out or when the child ended.
bool NextRecord(int in, double seconds, uint32_t* index, unsigned char* status) {
    // Fixed once for the whole record, so interrupted waits and partial reads don't extend the
    // limit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    unsigned char record[5];
    size_t got = 0;
    while (got < sizeof record) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd wait{in, POLLIN, 0};
        // Clamped at zero because poll takes a negative time-out as waiting forever.
        int rc = ::poll(&wait, 1, int(std::max<int64_t>(0, left.count())));
        if (rc < 0 && errno == EINTR) continue;
        if (rc <= 0) return false;
        ssize_t n = ::read(in, record + got, sizeof record - got);
        if (n < 0 && errno == EINTR) continue;
        // Zero is end of file: the child has gone and the parent closed its own copy of the write
        // end.
        if (n <= 0) return false;
        got += size_t(n);
    }
    std::memcpy(index, record, 4);
    *status = record[4];
    return true;
}

// Draws every job into `pixels`, restarting the child after a picture that overran or crashed it.
void DrawAll(const std::vector<Job>& jobs, unsigned char* pixels, double seconds,
             std::vector<Raster>& results) {
    // The first job without a result. Each round settles at least one job, so the loop ends. If
    // the child hangs on job 2 of 0 to 4, jobs 0 and 1 are kept, 2 gets an error and a new child
    // starts at 3.
    size_t next = 0;
    while (next < jobs.size()) {
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
            for (; next < jobs.size(); ++next)
                results[jobs[next].index].error = SystemError("cannot draw it");
            return;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            DrawInChild(jobs, next, pixels, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        if (child < 0) {
            ::close(pipeFds[0]);
            for (; next < jobs.size(); ++next)
                results[jobs[next].index].error = SystemError("cannot draw it");
            return;
        }
        uint32_t index = 0;
        unsigned char status = 0;
        // Records must arrive in job order; another index is handled like a time-out. The limit
        // applies to each wait, not to the whole batch.
        while (next < jobs.size() && NextRecord(pipeFds[0], seconds, &index, &status) && index == next) {
            Raster& r = results[jobs[next].index];
            if (status == 1)
                Unpremultiply(pixels + jobs[next].offset, jobs[next], r);
            else
                r.error = "cannot be drawn";
            ++next;
        }
        // Jobs are left over, so the one at `next` is blamed and skipped; otherwise the next child
        // would stop at it again.
        if (next < jobs.size()) {
            std::ostringstream why;
            why << "drawing it took longer than " << seconds << " s, or failed";
            results[jobs[next].index].error = why.str();
            ++next;
        }
        ::kill(child, SIGKILL);
        ::close(pipeFds[0]);
        // Reaps the killed child so it doesn't remain as a zombie, retrying when a signal
        // interrupts the wait.
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

}  // namespace

// Fills in sizes and errors but leaves `rgba` empty. `accept` sees usable sizes in document order,
// and the text it returns becomes the error; empty means accepted.
std::vector<Raster> MeasureAll(const std::vector<const std::string*>& docs, float scale, int maxSide,
                               const std::function<std::string(int w, int h)>& accept) {
    std::vector<Raster> results(docs.size());
    for (size_t i = 0; i < docs.size(); ++i) {
        Raster& r = results[i];
        RsvgHandle* handle = Measure(*docs[i], scale, maxSide, &r.w, &r.h, &r.error);
        if (!handle) continue;
        g_object_unref(handle);
        r.error = accept(r.w, r.h);
    }
    return results;
}

std::vector<Raster> RasteriseAll(const std::vector<const std::string*>& docs, float scale, int maxSide,
                                 double seconds, const std::function<std::string(int w, int h)>& accept) {
    std::vector<Raster> results(docs.size());
    std::vector<Job> jobs;
    size_t bytes = 0;
    for (size_t i = 0; i < docs.size(); ++i) {
        Job job;
        job.index = i;
        job.handle = Measure(*docs[i], scale, maxSide, &job.w, &job.h, &results[i].error);
        if (!job.handle) continue;
        results[i].error = accept(job.w, job.h);
        // A refused picture gets no job, so it takes no shared memory and no drawing time.
        if (!results[i].error.empty()) {
            g_object_unref(job.handle);
            continue;
        }
        job.stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, job.w);
        // Slices lie end to end: a 10x4 picture (stride 40) takes bytes 0 to 159, so a 3x2 one
        // after it starts at 160.
        job.offset = bytes;
        bytes += size_t(job.stride) * size_t(job.h);
        jobs.push_back(job);
    }
    // With no jobs `bytes` is 0, and mmap fails on an empty length.
    if (!jobs.empty()) {
        // MAP_SHARED lets the parent see what the child draws; a private mapping would keep those
        // writes in the child. Anonymous pages start zeroed, so undrawn areas are transparent.
        void* shared = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED) {
            for (const Job& job : jobs) results[job.index].error = SystemError("no memory to draw it");
        } else {
            DrawAll(jobs, static_cast<unsigned char*>(shared), seconds, results);
            ::munmap(shared, bytes);
        }
    }
    // Released only now, since every restarted child needs the handles of the jobs still to be
    // drawn.
    for (const Job& job : jobs) g_object_unref(job.handle);
    return results;
}

}  // namespace engine::atlas
