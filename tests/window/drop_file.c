/* Drops a file on an X window as a file manager does, through the XDND
 * protocol: a source window of its own offers text/uri-list, enters the
 * target, moves over its middle, waits for the target to accept, drops,
 * answers the target's request for the selection with the file's URI,
 * and waits for the target to say it has finished.
 *   drop_file WINDOW-ID PATH */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>

static Display* display;
static Window source;
static Window target;

static Atom Intern(const char* name) { return XInternAtom(display, name, False); }

static void Send(const char* type, long l1, long l2, long l3, long l4) {
  XEvent event;
  memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = Intern(type);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)source;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  XSendEvent(display, target, False, NoEventMask, &event);
  XFlush(display);
}

/* The next event within five seconds; 0 when none came. */
static int NextEvent(XEvent* event) {
  for (int waited = 0; waited < 500; ++waited) {
    if (XPending(display) > 0) {
      XNextEvent(display, event);
      return 1;
    }
    struct timeval tick = {0, 10000};
    select(0, NULL, NULL, NULL, &tick);
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: drop_file WINDOW-ID PATH\n");
    return 2;
  }
  display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "drop_file: no display\n");
    return 1;
  }
  target = (Window)strtoul(argv[1], NULL, 0);
  char uri[8192];
  snprintf(uri, sizeof uri, "file://%s\r\n", argv[2]);
  source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  const Atom uriList = Intern("text/uri-list");
  XSetSelectionOwner(display, Intern("XdndSelection"), source, CurrentTime);

  XWindowAttributes attributes;
  XGetWindowAttributes(display, target, &attributes);
  int x = 0;
  int y = 0;
  Window child;
  XTranslateCoordinates(display, target, DefaultRootWindow(display), attributes.width / 2,
                        attributes.height / 2, &x, &y, &child);

  Send("XdndEnter", 5L << 24, (long)uriList, None, None);
  Send("XdndPosition", 0, ((long)x << 16) | (y & 0xFFFF), CurrentTime,
       (long)Intern("XdndActionCopy"));
  int dropped = 0;
  XEvent event;
  while (NextEvent(&event)) {
    if (event.type == ClientMessage && event.xclient.message_type == Intern("XdndStatus")) {
      if (!dropped) {
        if ((event.xclient.data.l[1] & 1) == 0) {
          fprintf(stderr, "drop_file: the window does not accept the file\n");
          return 1;
        }
        Send("XdndDrop", 0, CurrentTime, 0, 0);
        dropped = 1;
      }
    } else if (event.type == SelectionRequest) {
      XSelectionRequestEvent* request = &event.xselectionrequest;
      XChangeProperty(display, request->requestor, request->property, uriList, 8, PropModeReplace,
                      (unsigned char*)uri, (int)strlen(uri));
      XEvent answer;
      memset(&answer, 0, sizeof answer);
      answer.xselection.type = SelectionNotify;
      answer.xselection.requestor = request->requestor;
      answer.xselection.selection = request->selection;
      answer.xselection.target = request->target;
      answer.xselection.property = request->property;
      answer.xselection.time = request->time;
      XSendEvent(display, request->requestor, False, NoEventMask, &answer);
      XFlush(display);
    } else if (event.type == ClientMessage &&
               event.xclient.message_type == Intern("XdndFinished")) {
      XCloseDisplay(display);
      return 0;
    }
  }
  fprintf(stderr, "drop_file: the window did not %s\n", dropped ? "finish the drop" : "answer");
  return 1;
}
