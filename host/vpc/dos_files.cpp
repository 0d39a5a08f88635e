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

}  // namespace

drive_files* virtual_pc::files_for(const char* path, dos_names* names, uint16_t* error)
{
    auto parsed = parse_dos_path(path, current_drive_);
    const int physical = parsed ? physical_drive(parsed->drive) : 0;
    if (!parsed || !drives_[physical].files) {
        *error = dos_error_path_not_found;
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
    }
    if (error != 0)
        return -static_cast<int16_t>(error);
    files_[handle - first_file_handle] = std::move(file);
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
    const int32_t put = file->write(buffer, std::min(count, max_transfer));
    return put < 0 ? -1 : static_cast<int16_t>(put);
}

uint16_t virtual_pc::close(int16_t handle)
{
    drive_file* file = file_at(handle);
    if (!file)
        return dos_error_invalid_handle;
    const uint16_t result = file->close();
    files_[handle - first_file_handle].reset();
    return result;
}

uint16_t virtual_pc::remove(const char* path)
{
    dos_names names;
    uint16_t error = 0;
    drive_files* files = files_for(path, &names, &error);
    return files ? files->remove(names) : error;
}

uint16_t virtual_pc::rename(const char* old_path, const char* new_path)
{
    const auto old_parsed = parse_dos_path(old_path, current_drive_);
    const auto new_parsed = parse_dos_path(new_path, current_drive_);
    if (old_parsed && new_parsed && old_parsed->drive != new_parsed->drive)
        return dos_error_not_same_device;
    dos_names old_names;
    dos_names new_names;
    uint16_t error = 0;
    drive_files* files = files_for(old_path, &old_names, &error);
    if (!files || !files_for(new_path, &new_names, &error))
        return error;
    return files->rename(old_names, new_names);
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
