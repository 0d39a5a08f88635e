// The questions of the installer dialogue that fill install_state.
#pragma once

void ask_source();
void ask_destination();
void same_drive_prompt();
void ask_machine_class();
