-- A business number a member has typed is a claim; the operator verifies it
-- (pomini-tool db verify-eno). Only a verified number keeps other companies
-- from signing up with it or taking it on their member screen, so a number
-- typed first by someone else cannot lock its company out.
alter table enter add column everified timestamp;

-- Numbers held by one member alone are taken as verified: they were checked
-- at sign-up.
update enter e set everified = current_timestamp
where e.ecode = '00' and coalesce(e.eno, '') <> ''
  and not exists (select from enter o
                  where o.eno = e.eno and o.member_mid <> e.member_mid);

create unique index enter_eno_verified_idx on enter (eno)
    where everified is not null and ecode = '00';

grant select (everified) on enter to pomini_anon;
