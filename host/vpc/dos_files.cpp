// DOS file services: handles, and the drive each path names. What a drive's files are is the
// drive's own business (folder_drive.h).
#include <algorithm>

#include "host/vpc/dos_paths.h"
#include "host/vpc/pc_state.h"
#include "pc/pc.h"

namespace vpc {

namespace {

// The count of a transfer must fit the signed result.
constexpr uint16_t max_transfer = 0x7FFF;
constexpr int16_t stdout_handle = 1;
constexpr int16_t stderr_handle = 2;

enum open_mode { mode_read, mode_create, mode_create_new };

// A path as the drive reaches it, to tell two spellings of one path for the same.
std::string same_path_key(const char* path, int current_drive)
{
    const auto parsed = parse_dos_path(path, current_drive);
    if (!parsed)
        return {};
    std::string key(1, letter_of(parsed->drive));
    for (const std::string& name : parsed->names)
        key += "\\" + dos_upper(name);
    return key;
}

}  // namespace

void virtual_pc::note_failure(const std::string& path, const char* what, const std::string& reason)
{
    record_.failure = path + " " + what + (reason.empty() ? "" : ": " + reason);
}

const std::string& virtual_pc::path_of(int16_t handle) const
{
    return file_paths_[handle - first_file_handle];
}

bool virtual_pc::forget_created(const char* path)
{
    const auto created = std::find(created_.begin(), created_.end(), same_path_key(path, current_drive_));
    if (created == created_.end())
        return false;
    created_.erase(created);
    return true;
}

std::string virtual_pc::image_of(const char* path) const
{
    const auto parsed = parse_dos_path(path, current_drive_);
    if (!parsed)
        return {};
    const auto& config = machine_.drives[static_cast<std::size_t>(physical_drive(parsed->drive))];
    // A drive with a folder takes its files from the folder, never from its image.
    if (!config || config->folder || !config->image)
        return {};
    return config->image->string();
}

drive_files* virtual_pc::files_for(const char* path, dos_names* names, uint16_t* error)
{
    auto parsed = parse_dos_path(path, current_drive_);
    const int physical = parsed ? physical_drive(parsed->drive) : 0;
    if (!parsed || !drives_[physical].files) {
        *error = dos_error_path_not_found;
        const std::string drive = parsed ? std::string("drive ") + letter_of(parsed->drive) : "";
        if (!parsed)
            last_reason_ = "not a DOS path";
        else if (!drives_[physical].mapped)
            last_reason_ = drive + ": is not mapped";
        else
            last_reason_ = drive + ": has no files";
        return nullptr;
    }
    *names = std::move(parsed->names);
    return drives_[physical].files.get();
}

drive_file* virtual_pc::file_at(int16_t handle)
{
    const int slot = handle - first_file_handle;
    if (slot < 0 || slot >= static_cast<int>(files_.size()))
        return nullptr;
    return files_[slot].get();
}

int16_t virtual_pc::free_handle() const
{
    for (std::size_t slot = 0; slot < files_.size(); ++slot) {
        if (!files_[slot])
            return static_cast<int16_t>(slot + first_file_handle);
    }
    return -1;
}

int16_t virtual_pc::open_file(const char* path, int mode)
{
    const int16_t handle = free_handle();
    if (handle < 0)
        return -static_cast<int16_t>(dos_error_too_many_files);
    dos_names names;
    uint16_t error = 0;
    drive_files* files = files_for(path, &names, &error);
    std::unique_ptr<drive_file> file;
    if (files) {
        error = mode == mode_read ? files->open_read(names, &file)
                                  : files->create(names, mode == mode_create_new, &file);
        last_reason_ = files->host_reason();
    }
    // A name that is taken is an answer the program asked for, not a failure.
    if (error != 0 && !(mode == mode_create_new && error == dos_error_file_exists))
        note_failure(path, mode == mode_read ? "could not be opened" : "could not be created",
                     last_reason_);
    if (error != 0)
        return -static_cast<int16_t>(error);
    files_[handle - first_file_handle] = std::move(file);
    file_paths_[handle - first_file_handle] = path;
    if (mode != mode_read)
        created_.push_back(same_path_key(path, current_drive_));
    return handle;
}

int16_t virtual_pc::open_read(const char* path)
{
    return std::max<int16_t>(open_file(path, mode_read), -1);
}

int16_t virtual_pc::create(const char* path)
{
    return std::max<int16_t>(open_file(path, mode_create), -1);
}

int16_t virtual_pc::create_new(const char* path) { return open_file(path, mode_create_new); }

int16_t virtual_pc::read(int16_t handle, uint8_t* buffer, uint16_t count)
{
    drive_file* file = file_at(handle);
    if (!file || (!buffer && count > 0))
        return -1;
    const int32_t got = file->read(buffer, std::min(count, max_transfer));
    if (got < 0)
        note_failure(path_of(handle), "could not be read", file->host_reason());
    return got < 0 ? -1 : static_cast<int16_t>(got);
}

int16_t virtual_pc::write(int16_t handle, const uint8_t* buffer, uint16_t count)
{
    if (handle == stdout_handle || handle == stderr_handle) {
        write_stdout(reinterpret_cast<const char*>(buffer), count);
        return static_cast<int16_t>(std::min(count, max_transfer));
    }
    drive_file* file = file_at(handle);
    if (!file || (!buffer && count > 0))
        return -1;
    const uint16_t wanted = std::min(count, max_transfer);
    const int32_t put = file->write(buffer, wanted);
    if (put < 0)
        note_failure(path_of(handle), "could not be written", file->host_reason());
    else if (put < wanted)
        note_failure(path_of(handle),
                     ("was written short (" + std::to_string(put) + " of " +
                      std::to_string(wanted) + " bytes)").c_str(),
                     file->host_reason());
    return put < 0 ? -1 : static_cast<int16_t>(put);
}

uint16_t virtual_pc::close(int16_t handle)
{
    drive_file* file = file_at(handle);
    if (!file)
        return dos_error_invalid_handle;
    const uint16_t result = file->close();
    if (result != 0)
        note_failure(path_of(handle), "could not be committed", file->host_reason());
    files_[handle - first_file_handle].reset();
    file_paths_[handle - first_file_handle].clear();
    return result;
}

uint16_t virtual_pc::remove(const char* path)
{
    dos_names names;
    uint16_t error = 0;
    drive_files* files = files_for(path, &names, &error);
    if (files)
        error = files->remove(names);
    if (error != 0 && error != dos_error_file_not_found)
        note_failure(path, "could not be deleted", files ? files->host_reason() : last_reason_);
    if (error == 0)
        forget_created(path);
    return error;
}

uint16_t virtual_pc::rename(const char* old_path, const char* new_path)
{
    const auto old_parsed = parse_dos_path(old_path, current_drive_);
    const auto new_parsed = parse_dos_path(new_path, current_drive_);
    const std::string what = std::string("could not be renamed to ") + new_path;
    if (old_parsed && new_parsed && old_parsed->drive != new_parsed->drive) {
        note_failure(old_path, what.c_str(), "another drive");
        return dos_error_not_same_device;
    }
    dos_names old_names;
    dos_names new_names;
    uint16_t error = 0;
    drive_files* files = files_for(old_path, &old_names, &error);
    if (!files || !files_for(new_path, &new_names, &error)) {
        note_failure(old_path, what.c_str(), last_reason_);
        return error;
    }
    error = files->rename(old_names, new_names);
    if (error != 0) {
        note_failure(old_path, what.c_str(), files->host_reason());
        return error;
    }
    // A file of the run's own put in place is what the run leaves behind.
    const std::string old_key = same_path_key(old_path, current_drive_);
    if (forget_created(old_path))
        record_.placed = placed_file{new_path, files->host_path(), image_of(new_path)};
    else if (record_.placed && old_key == same_path_key(record_.placed->dos_path.c_str(), current_drive_))
        record_.placed.reset();   // renamed away again
    return 0;
}

uint16_t virtual_pc::get_attributes(const char* path, uint8_t* attributes)
{
    dos_names names;
    uint16_t error = 0;
    drive_files* files = files_for(path, &names, &error);
    if (!files)
        return error;
    uint8_t found = 0;
    error = files->get_attributes(names, &found);
    if (error == 0 && attributes)
        *attributes = found;
    return error;
}

}  // namespace vpc
