#include "shared/controls/job_list_message.h"

#include "platform/mfc/msgbox.h"

void ShowJobListNotAccessible() { AfxMessageBox("Job list is not accessible", MB_OK | MB_ICONINFORMATION); }
