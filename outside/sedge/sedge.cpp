#include "sedge.h"

#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "deflate_queue.h"
#include "folder_listing.h"
#include "output_sink.h"
#include "usable_cores.h"

namespace {

// Threads that deflate at once: a few share the work well; more only contend
// for the one writer.
const unsigned kMaxWorkers = 4;

// The one libzip source of every deflated file: libzip writes the data as it
// is, taken from the queue in the container's order. One source serves all
// entries (a source of its own would cost each entry a hundred bytes more),
// which holds because libzip writes the entries one after another, each as
// stat, open, reads, close, stat. Any other order fails the container rather
// than mixing up its files.
class EntryStream {
 public:
  EntryStream(DeflateQueue& queue, const FolderListing& listing) : queue_(queue), listing_(listing) {
    zip_error_init(&error_);
  }
  ~EntryStream() { zip_error_fini(&error_); }

  static zip_int64_t Callback(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    return static_cast<EntryStream*>(user)->Command(data, length, command);
  }

 private:
  enum class Step { kNext, kStated, kOpen, kClosed };

  zip_int64_t Command(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
      case ZIP_SOURCE_STAT: {
        DeflateQueue::Entry entry;
        if (!queue_.Finish(file_, entry)) return Failed();
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_MTIME;
        st->size = entry.size;
        st->comp_size = entry.compressedSize;
        st->comp_method = ZIP_CM_DEFLATE;
        st->crc = entry.crc;
        st->mtime = listing_.files()[file_].mtime;
        // The stat after the data is the entry's last call.
        if (step_ == Step::kClosed) {
          ++file_;
          step_ = Step::kNext;
        } else if (step_ == Step::kNext) {
          step_ = Step::kStated;
        }
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_OPEN:
        if (step_ != Step::kStated) return OutOfOrder();
        if (!queue_.Open(file_)) return Failed();
        step_ = Step::kOpen;
        return 0;
      case ZIP_SOURCE_READ:
        if (step_ != Step::kOpen) return OutOfOrder();
        return static_cast<zip_int64_t>(queue_.Read(data, static_cast<size_t>(length)));
      case ZIP_SOURCE_CLOSE:
        if (step_ != Step::kOpen) return OutOfOrder();
        queue_.Close(file_);
        step_ = Step::kClosed;
        return 0;
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&error_, data, length);
      case ZIP_SOURCE_FREE:
        return 0;  // the stream lives beside the queue
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, -1);
      default:
        zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }

  zip_int64_t Failed() {
    zip_error_set(&error_, ZIP_ER_READ, queue_.error());
    return -1;
  }
  zip_int64_t OutOfOrder() {
    zip_error_set(&error_, ZIP_ER_INTERNAL, 0);
    return -1;
  }

  DeflateQueue& queue_;
  const FolderListing& listing_;
  uint32_t file_ = 0;
  Step step_ = Step::kNext;
  zip_error_t error_;
};

bool AddEntry(zip_t* archive, const char* name, zip_source_t* source) {
  if (!source) return false;
  if (zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) < 0) {
    zip_source_free(source);
    return false;
  }
  return true;
}

bool AddStored(zip_t* archive, const std::string& path, const char* name) {
  zip_source_t* source = zip_source_file(archive, path.c_str(), 0, -1);
  if (!AddEntry(archive, name, source)) return false;
  return zip_set_file_compression(archive, zip_name_locate(archive, name, 0), ZIP_CM_STORE, 0) == 0;
}

}  // namespace

int MV_CreateEpubFromDir(const char* folder, const char* outputEpub) {
  if (!folder || !*folder || !outputEpub || !*outputEpub) return SEDGE_ERR_ARGUMENT;
  std::string root = folder;
  while (root.size() > 1 && root.back() == '/') root.pop_back();

  struct stat st;
  const std::string mimetype = root + "/mimetype";
  if (lstat(mimetype.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return SEDGE_ERR_NO_MIMETYPE;
  FolderListing listing;
  if (!listing.Read(root, "mimetype")) return SEDGE_ERR_READ_DIR;

  // The archive goes to a temporary file beside the output, renamed over the
  // output only when zip_close succeeds; zip_discard removes it.
  zip_t* archive = OpenOutputArchive(outputEpub);
  if (!archive) return SEDGE_ERR_CREATE;
  // Deflating starts at once, while the entries are being added.
  DeflateQueue queue(listing, std::min(UsableCores(), kMaxWorkers));
  EntryStream stream(queue, listing);
  zip_source_t* source = zip_source_function(archive, EntryStream::Callback, &stream);
  const std::vector<FolderListing::File>& files = listing.files();
  bool ok = source && AddStored(archive, mimetype, "mimetype");
  for (uint32_t i = 0; ok && i < files.size(); ++i) {
    zip_source_keep(source);  // each entry holds the source
    ok = AddEntry(archive, listing.Name(files[i]), source);
  }
  if (source) zip_source_free(source);
  int result = 0;
  if (!ok) {
    zip_discard(archive);
    result = SEDGE_ERR_ADD;
  } else if (zip_close(archive) != 0) {
    zip_discard(archive);
    // A file of the folder that could not be read is one that cannot be added.
    result = queue.readFailed() ? SEDGE_ERR_ADD : SEDGE_ERR_WRITE;
  }
  return result;
}
