// What the phonebook window asks of the dialer: dial the entries tagged in a phonebook,
// or run the manual dial. The dialer installs its own; until then every request says
// that the dialer is not available.
#pragma once

class TPhoneBook;
class TWindow;

class TDialRequest {
public:
    virtual ~TDialRequest() = default;
    // Starts dialing the book's tagged entries; false when dialing did not start.
    virtual bool DialTagged(TWindow* parent, TPhoneBook& book);
    // The manual dial dialog; true when it started dialing.
    virtual bool ManualDial(TWindow* parent);
};

TDialRequest& DialRequest();
// nullptr puts the default back. The caller keeps ownership.
void SetDialRequest(TDialRequest* request);
