// The stage of the run that settles the drive table.
#pragma once

void configure_drives();
