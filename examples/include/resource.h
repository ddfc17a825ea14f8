/* Help panel ids, shared with the program's sources. */
#ifndef RESOURCE_H
#define RESOURCE_H

#define IDH_BASE    100
#define IDH_INTRO   IDH_BASE+1
#define IDH_SAMPLE  IDH_BASE+2
#define IDH_SCRIPT  0x0200

#ifdef PRO_LIMITS
#define MAX_WIDGETS 4096
#else
#define MAX_WIDGETS 256    /* per dialog */
#endif
#define MAX_DIALOGS MAX_WIDGETS/16

#endif
