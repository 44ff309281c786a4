-- Before login the base server may read the directory columns that route a
-- member and the business numbers (sign-up duplicate check); the column grants
-- of schema/002_security_base.sql say which.
drop policy if exists pomini_anon_read on member;
create policy pomini_anon_read on member for select to pomini_anon using (true);
drop policy if exists pomini_anon_read on enter;
create policy pomini_anon_read on enter for select to pomini_anon using (true);
