-- The rules of the day preparation and the statement upkeep, kept with the
-- functions themselves (\df+ and pg_description show them).
comment on function pnmrfin(text, text, text, text, text) is
'pnmrfin(member, company, date yyyymmdd, site, start hhmm): card reads of the site and date become '
'arrival rows (pliworkday) and departure rows (ploworkday). Only the session''s own member. '
'Pending reads (state empty or 5-8) of cards held by a worker are taken and marked 1; reads of '
'unregistered cards stay pending until the card is registered. Arrival = earliest taken arrival '
'read (time, photo, card, worker''s codes) unless the row already has an earlier time or a user '
'chose the arrival (a read in state 3). Departure = latest taken departure read after the '
'arrival, up to the next day''s start time (night shifts), same rules; a departure alone gives '
'a bare arrival row. A changed row has its minutes computed again. A second call changes '
'nothing. Returns the number of reads taken.';
comment on function pnmrfinzzz(text, text, text, text, text) is
'pnmrfinzzz(member, company, date, site, start): as pnmrfin for face-tablet reads (card '
'ZZZZZZZZ; remark field 7 M = field 6 is the worker''s card, J = his number without "-"). '
'The daily rows carry the card ZZZZZZZZ.';
comment on function pnmrfauthj(text, text, text, text) is
'pnmrfauthj(member, company, site, application server address): for a face-recognition site '
'(syschk 2) of the session''s member, records the site and address in the terminal database '
'(plfacesite) and replaces the site''s workers in progress there (plfaceauth: number without '
'"-", card, name). Returns the number of workers; 0 for any other site.';
comment on function pomini_workmon_refresh(pomini_workmon_key[]) is
'Recomputes the workmon rows of the given keys from workday (run by the workday triggers): '
'wmil days with units, wmtwor1-8 units per kind, wmwor1-31 units per day, money sums; '
'wmupr follows the last daily rate until entered by hand; wmbkum, wmykum, wmgkum are never '
'touched; a row without daily rows is deleted.';
