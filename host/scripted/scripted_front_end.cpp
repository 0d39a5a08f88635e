#include "host/scripted/scripted_front_end.h"

#include <utility>

#include "host/common/command_name.h"
#include "host/script/screen_text.h"
#include "host/vpc/run.h"
#include "pc/exit_codes.h"

namespace script {

scripted_front_end::scripted_front_end(key_script keys, screen_log* log)
    : keys_(std::move(keys)), next_(keys_.begin()), left_(keys_.size()), log_(log)
{
}

void scripted_front_end::start(vpc::virtual_pc& pc)
{
    while (next_is_ahead())
        deliver(pc);
}

bool scripted_front_end::wait_for_key(vpc::virtual_pc& pc)
{
    if (!meet_expects(pc.screen()) || left_ == 0)
        return false;
    deliver(pc);
    return true;
}

void scripted_front_end::key_taken(vpc::virtual_pc& pc)
{
    if (!in_buffer_.empty())
        in_buffer_.pop_front();
    if (next_is_ahead())
        deliver(pc);
}

uint32_t scripted_front_end::read_ticks(vpc::virtual_pc&) { return ticks_++; }

key_script::iterator scripted_front_end::next_key() const
{
    key_script::iterator key = next_;
    while (key != keys_.end() && key->expect)
        ++key;
    return key;
}

bool scripted_front_end::next_is_ahead() const { return left_ > 0 && next_key()->ahead; }

bool scripted_front_end::meet_expects(const vpc::screen_cells& screen)
{
    for (; next_ != keys_.end() && next_->expect; ++next_) {
        if (!screen_shows(screen, *next_->expect)) {
            unmet_ = "key script " + keys_.position(next_->at) + ": " + std::string(next_->label) +
                     " is not on the screen, which held:\n" + screen_picture(screen);
            return false;
        }
    }
    return true;
}

void scripted_front_end::deliver(vpc::virtual_pc& pc)
{
    if (!meet_expects(pc.screen()))
        throw vpc::program_exit{exit_keys_ran_out};
    if (log_)
        log_->key(pc, next_->label);
    pc.push_key(next_->key);
    in_buffer_.push_back(next_->at);
    ++next_;
    --left_;
}

int scripted_front_end::finish(const vpc::virtual_pc& pc, int code)
{
    if (code != exit_keys_ran_out && left_ == 0 && !meet_expects(pc.screen()))
        return exit_keys_ran_out;
    return code;
}

void scripted_front_end::report(const vpc::virtual_pc& pc, int code, std::ostream& err) const
{
    if (unmet_) {
        host::complain(err) << *unmet_;
        return;
    }
    if (code == exit_keys_ran_out) {
        const std::string question = question_at_cursor(pc);
        host::complain(err) << "key script ended (" << keys_.position_of_end()
                            << ") while waiting for a key"
                            << (question.empty() ? "" : " at: " + question) << "\n";
        return;
    }
    // Keys typed ahead that the program never took are left over too.
    const std::size_t unused = in_buffer_.size() + left_;
    if (unused > 0) {
        const std::size_t first = in_buffer_.empty() ? next_key()->at : in_buffer_.front();
        host::complain(err) << "warning: " << unused << (unused == 1 ? " key" : " keys")
                            << " of the key script left over, from " << keys_.position(first)
                            << "\n";
    }
}

}  // namespace script
