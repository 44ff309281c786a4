-- Telephone area codes are public: the sign-up form offers them before any
-- login, when only the directory answers. A read-only copy of the member
-- database's list, readable by the anonymous role.
create table ddd (
    ddno varchar(4) not null primary key,
    ddname varchar(40)
);

insert into ddd (ddno, ddname) values
    ('02', '서울'), ('031', '경기'), ('032', '인천'), ('033', '강원'),
    ('041', '충남'), ('042', '대전'), ('043', '충북'), ('044', '세종'),
    ('051', '부산'), ('052', '울산'), ('053', '대구'), ('054', '경북'),
    ('055', '경남'), ('061', '전남'), ('062', '광주'), ('063', '전북'),
    ('064', '제주'), ('010', '휴대전화'), ('070', '인터넷전화')
on conflict (ddno) do nothing;

revoke all on ddd from public;
grant select on ddd to pomini_anon, pomini_members;
